/*
 * Turns the statistics of one filter into a label's text, tooltip, colours and selection frame.
 * Setting a filter, a model or a template, like the statistics' own change signal, leads to
 * statsSourceChanged(), where the processors record their new texts, both templates are rendered,
 * the colours are applied and the signals go out last. A blinking colour takes a shorter path:
 * blinkHandler() goes straight to applyNewColor(), which works from the recorded texts and renders
 * again only a text that holds colour placeholders.
 */
#include "FilterStatisticsWidget.h"

#include "ColorEngine.h"
#include "FilterStatistics.h"
#include "FilterStatisticsValue.h"
#include "MsgLoggingMessage.h"
#include "WildcardConfig.h"

#include <QBrush>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QTextDocument>

namespace
{
// Button numbers of the press signal.
int buttonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    case Qt::RightButton:
        return 3;
    // Buttons beyond these three, such as back and forward, are reported as 0.
    default:
        return 0;
    }
}

// Sets the brush of a role in all colour groups.
void setRoleColor(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    // The palette is changed as a copy and handed back, so the other roles keep their brushes.
    QPalette palette = widget->palette();
    palette.setBrush(role, QBrush(color, Qt::SolidPattern));
    widget->setPalette(palette);
}
} // namespace

FilterStatisticsWidget::FilterStatisticsWidget(MsgLoggingProducer* producer, QWidget* parent, Qt::WindowFlags f)
    : QLabel(parent, f)
    , FilterStatisticsValueConsumer(WildcardConfig(producer))
    , m_itemFilterTimeout(0)
    , m_selectedLineWidth(4)
    , m_selectedLineColor(255, 255, 0, 255)
{
    // The label watches itself: eventFilter() sees presses and releases before the label's own
    // handlers do.
    installEventFilter(this);
    buildStatProcessors();
    setAlignment(Qt::AlignCenter);
    setText(m_text);
    setToolTip(m_toolTip);
    setMargin(4);
    const QSharedPointer<ColorEngine> engine = ColorEngine::getInstance(this);
    // One connection serves all colours of the engine; blinkHandler() picks out those this cell
    // shows.
    connect(engine.data(), &ColorEngine::colorChanged, this, &FilterStatisticsWidget::blinkHandler);
}

FilterStatisticsWidget::~FilterStatisticsWidget() = default;

QString FilterStatisticsWidget::filterDpName() const
{
    return m_filterDpName;
}

QString FilterStatisticsWidget::filterName() const
{
    return m_statistics ? m_statistics->m_name : QString();
}

int FilterStatisticsWidget::getItemFilterTimeout() const
{
    return m_itemFilterTimeout;
}

void FilterStatisticsWidget::setFilterDpName(const QString& name)
{
    FilterStatisticsValueConsumer::setFilterDpName(name);
    // While unconnected, whatever m_toolTip holds after the base call is shown at once. It is
    // treated as plain text, so markup characters in it appear literally.
    if (!m_connected)
        showToolTip(m_toolTip, false);
}

void FilterStatisticsWidget::setFilter(const QString& name, const SourceAndFilter& filter)
{
    // The base call has to come first: the connection and the rendering below use m_statistics as
    // it stands afterwards.
    FilterStatisticsValueConsumer::setFilter(name, filter);
    connect(m_statistics, &FilterStatistics::changed, this, &FilterStatisticsWidget::statsSourceChanged);
    statsSourceChanged(m_statistics);
}

void FilterStatisticsWidget::setModel(const QSharedPointer<AlarmsModel>& model)
{
    FilterStatisticsValueConsumer::setModel(model);
    if (m_statistics)
        statsSourceChanged(m_statistics);
}

void FilterStatisticsWidget::setBackColorSource(FilterViewItemConfiguration::StatsColorSource source)
{
    FilterStatisticsValueConsumer::setBackColorSource(source);
    // The text was not rendered just now, hence false: one that holds colour placeholders is
    // filled again with the new colours.
    applyNewColor(false);
}

void FilterStatisticsWidget::setForeColorSource(FilterViewItemConfiguration::StatsColorSource source)
{
    FilterStatisticsValueConsumer::setForeColorSource(source);
    applyNewColor(false);
}

void FilterStatisticsWidget::setTextTemplate(const QString& text)
{
    FilterStatisticsValueConsumer::setTextTemplate(text);
    // Called whether or not there are statistics, so a new template is shown at once and not only
    // at the next change.
    statsSourceChanged(m_statistics);
}

void FilterStatisticsWidget::setTooTipTemplate(const QString& text)
{
    FilterStatisticsValueConsumer::setTooTipTemplate(text);
    statsSourceChanged(m_statistics);
}

void FilterStatisticsWidget::matchCurrentFilterChanged()
{
    // A repaint is enough, because paintEvent() reads m_matchCurrentFilter each time it runs.
    update();
}

void FilterStatisticsWidget::statsSourceChanged(const FilterStatistics* stats)
{
    // Each processor remembers what it shows now; blinking and the colour test read it.
    for (FilterStatisticsValue* processor : qAsConst(m_statProcessors))
        processor->isChanged(stats);

    renderTemplates(stats, true);
    // The value true keeps applyNewColor() from rendering the same text a second time.
    applyNewColor(true);
    // Sent after rendering, so a receiver that looks at the cell finds its new text and colours in
    // place.
    emit statsChanged(stats);
    emit statsContentChanged(m_filterDpName, getStatisticsAsMap());
}

void FilterStatisticsWidget::renderTemplates(const FilterStatistics* stats, bool withToolTip)
{
    // Richness is judged on the templates before anything is filled in. With the template
    // "<b>KEY</b>" and the placeholder KEY, a value "A<B" goes in as "A&lt;B"; a plain template
    // takes it unchanged.
    const bool richText = Qt::mightBeRichText(m_textTemplate);
    const bool richToolTip = Qt::mightBeRichText(m_toolTipTemplate);
    // Filling starts from the template each time, since the text of the last run no longer holds
    // the placeholders.
    m_text = m_textTemplate;
    if (withToolTip)
        m_toolTip = m_toolTipTemplate;
    // In placeholder order; a value holding a later placeholder is replaced in turn.
    for (auto it = m_statProcessors.cbegin(); it != m_statProcessors.cend(); ++it) {
        const QString value = getReplacementString(it.value(), stats, it.key());
        const QString escaped = value.toHtmlEscaped();
        m_text.replace(it.key(), richText ? escaped : value);
        if (withToolTip)
            m_toolTip.replace(it.key(), richToolTip ? escaped : value);
    }
    showText(m_text, richText);
    if (withToolTip)
        showToolTip(m_toolTip, richToolTip);
}

void FilterStatisticsWidget::showText(const QString& text, bool richText)
{
    // Setting the format explicitly switches off QLabel's automatic guess, which a value such as
    // "<b>" in a plain template could tip towards rich text.
    setTextFormat(richText ? Qt::RichText : Qt::PlainText);
    setText(text);
}

void FilterStatisticsWidget::showToolTip(const QString& toolTip, bool richText)
{
    // A tooltip has no format of its own: Qt guesses it from the text, so a plain text
    // that looks like markup is handed over as the rich text that shows it literally.
    if (!richText && Qt::mightBeRichText(toolTip))
        setToolTip(Qt::convertFromPlainText(toolTip, Qt::WhiteSpaceNormal));
    else
        setToolTip(toolTip);
}

QString FilterStatisticsWidget::getReplacementString(const FilterStatisticsValue* value, const FilterStatistics* stats,
                                                     const QString& placeHolder) const
{
    // For a colour processor this is a colour name, still to be resolved by the engine; other
    // values are final as they are.
    const QString text = value->getString(stats);
    if (text.isEmpty() || !value->isColor())
        return text;
    const QSharedPointer<ColorEngine> engine = ColorEngine::getInstance(this);
    const QColor color = engine->getColor(text)->getResolvedColor();
    if (color.isValid())
        return color.name();
    // Asked for on every change of the statistics: reported once.
    if (engine->shouldReportUnresolved(this, text)) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "invalid color " << text << " for placeHolder " << placeHolder;
    }
    return QString();
}

void FilterStatisticsWidget::applyNewColor(bool textJustRendered)
{
    QColor back;
    QColor fore;
    // m_lastText is the text recorded by the last statistics change. An empty one leaves the
    // QColor invalid, which below stands for having no colour.
    if (m_backColorSourceProcessor && !m_backColorSourceProcessor->m_lastText.isEmpty())
        back = ColorEngine::getInstance(this)->getColor(m_backColorSourceProcessor->m_lastText)->getResolvedColor();
    if (m_foreColorSourceProcessor && !m_foreColorSourceProcessor->m_lastText.isEmpty())
        fore = ColorEngine::getInstance(this)->getColor(m_foreColorSourceProcessor->m_lastText)->getResolvedColor();

    if (back.isValid()) {
        setRoleColor(this, backgroundRole(), back);
        setAutoFillBackground(true);
    } else {
        // The brush set earlier stays in the palette, but without auto fill it is no longer
        // painted behind the text.
        setAutoFillBackground(false);
    }
    // Without a fore colour the text keeps the colour it has.
    if (fore.isValid())
        setRoleColor(this, foregroundRole(), fore);

    // The tooltip follows the colours only when the statistics change.
    if (m_textHasColorKey && !textJustRendered)
        renderTemplates(m_statistics, false);
}

void FilterStatisticsWidget::blinkHandler(const QString& colorName, const QColor& color)
{
    // The colour in the signal is not used, because applyNewColor() asks the engine for the
    // current step of both the back and the fore colour.
    Q_UNUSED(color)
    if (isColorUsed(colorName))
        applyNewColor(false);
}

void FilterStatisticsWidget::setSelectedLineColor(QString colorName)
{
    if (colorName.isEmpty() || colorName == QLatin1String("none"))
        return;
    const QSharedPointer<ColorEngine> engine = ColorEngine::getInstance(this);
    const QColor color = engine->getColor(colorName)->getResolvedColor();
    if (!color.isValid()) {
        // The frame keeps the colour it has rather than being drawn black.
        if (engine->shouldReportUnresolved(this, colorName)) {
            MSG_LOG(this, MsgLoggerEnums::Warning) << "Invalid color name '" << colorName
                                                   << "' for selected line color of filter statistics";
        }
        return;
    }
    m_selectedLineColor = color;
}

void FilterStatisticsWidget::paintEvent(QPaintEvent* event)
{
    // The label paints first, so that the frame lies on top of its background and text.
    QLabel::paintEvent(event);
    if (!m_matchCurrentFilter)
        return;
    QPainter painter(this);
    painter.setPen(QPen(QBrush(m_selectedLineColor, Qt::SolidPattern), qreal(m_selectedLineWidth), Qt::SolidLine,
                        Qt::SquareCap, Qt::BevelJoin));
    // The pen is centred on the widget's outline and its outer half is clipped: the default width
    // of 4 shows as about 2 pixels, which fit into the margin of 4 set in the constructor.
    painter.drawRect(rect());
}

QMap<QString, QVariant> FilterStatisticsWidget::getStatisticsAsMap() const
{
    QMap<QString, QVariant> result;
    if (!m_statistics) {
        // The message tells two states apart: a connected cell that has no statistics, and a cell
        // that is not connected at all.
        const QString error = m_connected
                                  ? QStringLiteral("filter statistics is not initialized for '%1' (wrong JSON format?)")
                                  : QStringLiteral("filter is not connected to configuration DP '%1' (missing DP?)");
        result.insert(QStringLiteral("error"), error.arg(m_filterDpName));
        return result;
    }
    // The keys are the placeholders themselves, so the map and the template texts added below can
    // be matched against each other.
    for (auto it = m_statProcessors.cbegin(); it != m_statProcessors.cend(); ++it)
        result.insert(it.key(), it.value()->getAsVariant(m_statistics));
    result.insert(QStringLiteral("itemTextFormat"), m_textTemplate);
    result.insert(QStringLiteral("itemToolTipTextFormat"), m_toolTipTemplate);
    return result;
}

bool FilterStatisticsWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Qt delivers the second press of a double click as its own event type, which is not handled
    // here: a double click gives one mousePressed but two mouseClicked signals.
    if (event->type() == QEvent::MouseButtonPress) {
        const QMouseEvent* mouse = static_cast<QMouseEvent*>(event);
        emit mousePressed(this, buttonNumber(mouse->button()), qRound(mouse->screenPos().x()),
                          qRound(mouse->screenPos().y()));
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // This signal carries Qt's own button value, so right is 2 and middle is 4, whereas the
        // press signal numbers them 3 and 2.
        emit mouseClicked(this, static_cast<int>(static_cast<QMouseEvent*>(event)->button()));
    }
    // The base class answers false, so the label still handles the event itself after the signals.
    return QObject::eventFilter(watched, event);
}
