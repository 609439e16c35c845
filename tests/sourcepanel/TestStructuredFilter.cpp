/*
 * Stands in for the editors of a structured filter: an incoming filter is stored, announced with
 * applyStructuredFilter and answered with a preset result.
 */
#include "TestStructuredFilter.h"

TestStructuredFilter::TestStructuredFilter(const AlarmScreenConfiguration& configuration, QWidget* parent)
    : StructuredFilterUi(configuration, parent)
    , m_shown(this, QString())
{
}

WFilter::FilterDisplayResult TestStructuredFilter::displayFilter(const SourceAndFilter& filter, FilterType type,
                                                                 QString& error)
{
    // Stored before the signal, so getFilter already returns it to the slots.
    m_shown = filter;
    // Without a preset text the caller's error stays untouched.
    if (!m_displayError.isEmpty())
        error = m_displayError;
    emit applyStructuredFilter(filter, type);
    return m_displayResult;
}

void TestStructuredFilter::compareWithFilter(const SourceAndFilter& /*filter*/, bool applied)
{
    m_compared << (applied ? QStringLiteral("applied") : QStringLiteral("edited"));
}
