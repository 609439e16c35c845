#ifndef WEDITFILTERRULEDATE_H
#define WEDITFILTERRULEDATE_H

#include "WFilter.h"

#include <QDateTime>

namespace Ui {
class WEditFilterRuleDate;
}

// Editor of a date filter: a comparison method (before, after, between) and one or
// two date-times.
class WEditFilterRuleDate : public WFilter
{
    Q_OBJECT

public:
    // displayFormat is the format in which both date-time fields show their value.
    WEditFilterRuleDate(const WildcardConfig& wildcards, const QString& columnId, Constants::ValueSource source,
                        const QString& displayFormat, QWidget* parent);
    ~WEditFilterRuleDate() override;

    QSharedPointer<ValueFilter> getFilter(bool matchCase) override;
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error) override;
    void setMatchCase(bool matchCase) override;

private slots:
    void compMethodChanged(int i);
    void dateTimeChanged(const QDateTime& newValue);

private:
    Ui::WEditFilterRuleDate* m_ui;
};

#endif // WEDITFILTERRULEDATE_H
