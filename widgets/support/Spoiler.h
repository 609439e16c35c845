#ifndef SPOILER_H
#define SPOILER_H

#include "UserSettings.h"

#include <QFrame>
#include <QGridLayout>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QWidget>

// A collapsible section: a header with a checkable arrow button and a line, and
// below it a content area whose height is animated open and closed by the button.
// It can also be the alternative home of a main widget that is normally a pane of
// a splitter: the main widget moves into the content area (a hidden placeholder
// keeping its pane) and back.
class Spoiler : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(int animationDuration READ animationDuration WRITE setAnimationDuration)

public:
    explicit Spoiler(QWidget* parent = nullptr);
    ~Spoiler() override;

    // The managed area, the splitter in which it is a pane and the widget on which
    // its layout is built when it moves into the content area. Called once, while
    // the main widget is a pane of the splitter.
    void setMainWidget(QWidget* mainWidget, QSplitter* splitter, QWidget* altParent);
    // Replaces (and deletes) the content layout; null leaves the section empty.
    void setContentLayout(QLayout* layout);
    // Recomputes the heights the toggle animation runs between.
    void updateContentGeometry();

    QString title() const;
    void setTitle(const QString& title);
    int animationDuration() const;
    // At least 200 ms; applies from the next toggle.
    void setAnimationDuration(int ms);

    // Whether the main widget is in the content area rather than in its splitter.
    bool isInSpoiler() const;
    void setInSpoiler(bool inSpoiler);
    // Stores the visibility; in the spoiler it is also shown: expanded or collapsed
    // with the animation, or the spoiler and the main widget hidden. Without force
    // an unchanged visibility does nothing.
    void setWidgetVisibility(UserSettings::DravikAreaVisibility visibility, bool force);
    UserSettings::DravikAreaVisibility getWidgetVisibility() const;

    void moveToAltParent();
    void moveToSplitter();

    // The header button; its owner may set its text directly.
    QToolButton* toggleButton() { return &m_toggleButton; }

public slots:
    void toggleClicked(bool checked);
    void splitterMoved(int pos, int index);

private:
    QGridLayout m_mainLayout;
    QToolButton m_toggleButton;
    QFrame m_headerLine;
    QScrollArea m_contentArea;
    QParallelAnimationGroup m_toggleAnimation;
    QPointer<QWidget> m_mainWidget;
    QPointer<QSplitter> m_splitter;
    QPointer<QWidget> m_altParent;
    QPointer<QWidget> m_placeHolder;
    int m_animationDuration = 300;
    int m_collapsedHeight = -1;
    UserSettings::DravikAreaVisibility m_visibility = UserSettings::Hidden;
    bool m_hasContent = false;
};

#endif // SPOILER_H
