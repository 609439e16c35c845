#ifndef STRINGPATTERNEDITOR_H
#define STRINGPATTERNEDITOR_H

#include "WFilter.h"

class SingleLineTextEdit;

// Editor of a string-pattern filter in one line, completing the pattern under the
// cursor from the known values of the property.
class StringPatternEditor : public WFilter
{
    Q_OBJECT

public:
    StringPatternEditor(const WildcardConfig& wildcards, const QString& valueId, Constants::ValueSource source,
                        QWidget* parent);
    ~StringPatternEditor() override;

    QSharedPointer<ValueFilter> getFilter(bool matchCase) override;
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& errorText) override;
    void setMatchCase(bool matchCase) override;
    void setCompletionStrings(const QStringList& strings) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private slots:
    // The operator left the editor: its text is the property's filter text.
    void filterDocChanged();

private:
    SingleLineTextEdit* m_edit;
};

#endif // STRINGPATTERNEDITOR_H
