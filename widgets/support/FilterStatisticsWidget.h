#ifndef FILTERSTATISTICSWIDGET_H
#define FILTERSTATISTICSWIDGET_H

#include "FilterStatisticsValueConsumer.h"

#include <QColor>
#include <QLabel>
#include <QMap>
#include <QString>
#include <QVariant>

class FilterStatistics;
class FilterStatisticsValue;
class MsgLoggingProducer;

// One cell of a filter statistics tab: a label showing figures about the alarms
// that match one saved filter. The consumer base follows the filter's configuration
// data point and keeps the statistics and the value processors of the templates;
// the cell fills its text and tooltip templates, paints itself in the colours of the
// worst matching alarm (following blinking colours), frames itself while its filter
// is the one applied in the alarm screen and reports mouse presses and clicks.
//
// The template alone decides whether the text is rich text: the figures filled in
// (a filter name among them) are escaped in a rich template and never turn a plain
// template into rich text. GUI thread only.
class FilterStatisticsWidget : public QLabel, public FilterStatisticsValueConsumer
{
    Q_OBJECT
    Q_PROPERTY(QString filterDpName READ filterDpName WRITE setFilterDpName)
    Q_PROPERTY(QString filterName READ filterName)

public:
    FilterStatisticsWidget(MsgLoggingProducer* producer, QWidget* parent = nullptr,
                           Qt::WindowFlags f = Qt::WindowFlags());
    ~FilterStatisticsWidget() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    void setFilterDpName(const QString& name) override;
    void setFilter(const QString& name, const SourceAndFilter& filter) override;
    void setModel(const QSharedPointer<AlarmsModel>& model) override;
    void setBackColorSource(FilterViewItemConfiguration::StatsColorSource source) override;
    void setForeColorSource(FilterViewItemConfiguration::StatsColorSource source) override;
    void setTextTemplate(const QString& text) override;
    void setTooTipTemplate(const QString& text) override;

    // The filter configuration data point and the name of the current statistics
    // (empty while there are none).
    QString filterDpName() const;
    QString filterName() const;

    // Colour of the frame drawn while the cell's filter is the applied one; an empty
    // name and "none" keep the colour.
    void setSelectedLineColor(QString colorName);
    // The placeholder values with both templates, or the single key "error".
    QMap<QString, QVariant> getStatisticsAsMap() const;
    // The text a placeholder is replaced by; a colour as "#rrggbb" of its current
    // blink step, empty when the colour is not valid.
    QString getReplacementString(const FilterStatisticsValue* value, const FilterStatistics* stats,
                                 const QString& placeHolder) const;
    // Applies the back and fore colours; re-renders a text holding colour placeholders
    // unless it was rendered just now.
    void applyNewColor(bool textJustRendered);
    int getItemFilterTimeout() const;

    // Seconds; set by the tab from the layout, read by the alarm screen on a click.
    int m_itemFilterTimeout;
    int m_selectedLineWidth;
    QColor m_selectedLineColor;

signals:
    void statsChanged(const FilterStatistics* stats);
    void statsContentChanged(const QString& filterId, const QMap<QString, QVariant>& content);
    void mousePressed(FilterStatisticsWidget* source, int buttonNumber, int x, int y);
    void mouseClicked(FilterStatisticsWidget* source, int buttonNumber);

public slots:
    void statsSourceChanged(const FilterStatistics* stats);

protected:
    void paintEvent(QPaintEvent* event) override;

protected slots:
    void matchCurrentFilterChanged() override;

private slots:
    void blinkHandler(const QString& colorName, const QColor& color);

private:
    // Fills the text template (and the tooltip template) with the values of the
    // statistics and shows the result; values are escaped where a template is rich text.
    void renderTemplates(const FilterStatistics* stats, bool withToolTip);
    void showText(const QString& text, bool richText);
    void showToolTip(const QString& toolTip, bool richText);
};

#endif // FILTERSTATISTICSWIDGET_H
