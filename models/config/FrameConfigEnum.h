#ifndef FRAMECONFIGENUM_H
#define FRAMECONFIGENUM_H

// Frame shapes and shadows of the filter statistics layout; the values are
// those of the Qt frame styles of the same names, so a shape and a shadow
// combined with a bitwise or give a frame style.
class FrameConfigEnum
{
public:
    enum Shape
    {
        NoFrame = 0,
        Box = 1,
        Panel = 2,
        WinPanel = 3,
        HLine = 4,
        VLine = 5,
        StyledPanel = 6
    };

    enum Shadow
    {
        Plain = 0x10,
        Raised = 0x20,
        Sunken = 0x30
    };
};

#endif // FRAMECONFIGENUM_H
