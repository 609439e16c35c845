#ifndef TESTSTRUCTUREDFILTER_H
#define TESTSTRUCTUREDFILTER_H

#include "StructuredFilterUi.h"

// A structured filter part whose "editors" hold one filter: displayFilter shows it
// and asks to apply it, as the tabbed part does; getFilter gives it back. It
// records what the panel forwards to it.
class TestStructuredFilter : public StructuredFilterUi
{
    Q_OBJECT

public:
    TestStructuredFilter(const AlarmScreenConfiguration& configuration, QWidget* parent);

    QList<QWidget*> getTabGroups() const override { return QList<QWidget*>(); }
    void connectedSystemsChanged(const QStringList& systems) override { m_connectedSystems = systems; }
    SourceAndFilter getFilter() const override { return m_shown; }
    WFilter::FilterDisplayResult displayFilter(const SourceAndFilter& filter, FilterType type,
                                               QString& error) override;
    void compareWithFilter(const SourceAndFilter& filter, bool applied) override;
    void displayFilterModified(bool equal) override { m_modified << !equal; }
    void processNewCompletions(void*, const QSharedPointer<FilterCompletions>&) override {}

    const QStringList& connectedSystems() const { return m_connectedSystems; }

    // What the editors show.
    SourceAndFilter m_shown;
    // The answer of displayFilter and the error text it gives with it.
    WFilter::FilterDisplayResult m_displayResult = WFilter::Displayed;
    QString m_displayError;
    // Calls of compareWithFilter ("applied" or "edited") and of displayFilterModified (true: modified).
    QStringList m_compared;
    QList<bool> m_modified;
};

#endif // TESTSTRUCTUREDFILTER_H
