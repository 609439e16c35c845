#ifndef WFILTER_H
#define WFILTER_H

#include "Constants.h"
#include "MsgLoggingProducer.h"
#include "ValueFilter.h"
#include "WildcardConfig.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

// The base of every widget that edits one value filter of a structured filter page.
// An editor is bound at construction to one alarm property (its column identifier)
// and one value source; it builds a new value filter of its kind from what the user
// entered, shows a given value filter, and announces changes of its content.
// The filter tabs find editors among their descendants by this type.
class WFilter : public QWidget, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // The result of showing a filter in the editors of a structured filter page.
    enum FilterDisplayResult
    {
        Displayed = 0,       // every rule shown
        PartlyDisplayed = 1, // some rules shown, others dropped
        NotDisplayed = 2,    // none of the rules of a non-empty set shown
        DisplayFailed = 3    // an editor refused a rule with an error text
    };
    Q_ENUM(FilterDisplayResult)

    WFilter(const WildcardConfig& wildcards, const QString& columnId, Constants::ValueSource source,
            QWidget* parent);
    ~WFilter() override;

    // A new filter of the editor's kind from its content, owned by the caller; null
    // when the content holds no usable rule.
    virtual QSharedPointer<ValueFilter> getFilter(bool matchCase) = 0;
    // Shows the filter; false for a null filter, a filter of another kind (error left
    // as it is) or a filter of another property or value source (error says why).
    virtual bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error) = 0;
    // The case setting of the page changed.
    virtual void setMatchCase(bool matchCase) = 0;
    // The known values of the column's property; ignored unless an editor uses them.
    virtual void setCompletionStrings(const QStringList& strings);
    virtual QString getColumnId() const;
    virtual Constants::ValueSource getSource() const;

    // Whether the filter is one for this editor's property and value source; false
    // with error saying why otherwise.
    bool isPropertyMatch(const QSharedPointer<ValueFilter>& filter, QString& error);

signals:
    // The user chose filterText as the value of the property propName.
    void filterTextChanged(const QString& propName, const QString& filterText);
    // The content changed in a way that can change what getFilter returns.
    void filterChanged();

protected:
    const WildcardConfig& getWildcards() const { return m_wildcards; }
    // The editor's own logging producer, for classes that hold a second one.
    const MsgLoggingProducer* editorLogger() const { return this; }

private:
    WildcardConfig m_wildcards;
    QString m_columnId;
    qint32 m_source;
};

#endif // WFILTER_H
