/*
 * Shows a widget either in a pane of a splitter or in a foldable area below a header button, and
 * moves it between the two. While the widget is in the foldable area, a hidden placeholder keeps
 * its pane, and moving back needs that placeholder. m_visibility carries the expanded, collapsed
 * or hidden state across both places; button clicks, splitter moves and callers update it.
 * setMainWidget must come before the moves, and the fold animation gets its heights from the
 * content layout each time it starts.
 */
#include "Spoiler.h"

#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace
{
const int MinimumAnimationDuration = 200;
}

Spoiler::Spoiler(QWidget* parent)
    : QWidget(parent), m_toggleButton(this), m_headerLine(this), m_contentArea(this), m_toggleAnimation(this)
{
    m_toggleButton.setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
    m_toggleButton.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggleButton.setArrowType(Qt::RightArrow);
    m_toggleButton.setText(tr("Show/hide"));
    m_toggleButton.setCheckable(true);
    m_toggleButton.setChecked(false);

    m_headerLine.setFrameShape(QFrame::HLine);
    m_headerLine.setFrameShadow(QFrame::Sunken);
    m_headerLine.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    m_contentArea.setFrameStyle(0);
    m_contentArea.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_contentArea.setMinimumHeight(0);
    // A maximum height of 0 starts the area folded, matching the unchecked button and its right
    // arrow.
    m_contentArea.setMaximumHeight(0);

    // The spoiler's own height grows and shrinks with the content area's.
    m_toggleAnimation.addAnimation(new QPropertyAnimation(this, "minimumHeight"));
    m_toggleAnimation.addAnimation(new QPropertyAnimation(this, "maximumHeight"));
    // This animation must stay the last one added: updateContentGeometry gives the last one the
    // content's heights and the others the spoiler's own.
    m_toggleAnimation.addAnimation(new QPropertyAnimation(&m_contentArea, "maximumHeight"));

    m_mainLayout.setVerticalSpacing(0);
    m_mainLayout.setContentsMargins(0, 0, 0, 0);
    m_mainLayout.addWidget(&m_toggleButton, 0, 0, 1, 1, Qt::AlignLeft);
    m_mainLayout.addWidget(&m_headerLine, 0, 2, 1, 1);
    m_mainLayout.addWidget(&m_contentArea, 1, 0, 1, 3);
    setLayout(&m_mainLayout);

    connect(&m_toggleButton, &QToolButton::clicked, this, &Spoiler::toggleClicked);
}

Spoiler::~Spoiler()
{
    // The animations refer to the content area; stop them before the members go.
    m_toggleAnimation.stop();
    // While the main widget is in the spoiler, the placeholder sits in the splitter, outside this
    // object, and has to be removed here. Otherwise the pointer is null and the delete does
    // nothing.
    delete m_placeHolder.data();
}

void Spoiler::setMainWidget(QWidget* mainWidget, QSplitter* splitter, QWidget* altParent)
{
    m_mainWidget = mainWidget;
    m_splitter = splitter;
    m_altParent = altParent;
    // isVisible() is also false while a parent is hidden, so a widget whose window is not yet
    // shown starts as Hidden.
    m_visibility = mainWidget && mainWidget->isVisible() ? UserSettings::Expanded : UserSettings::Hidden;
    if (splitter)
        connect(splitter, &QSplitter::splitterMoved, this, &Spoiler::splitterMoved, Qt::UniqueConnection);
}

void Spoiler::setContentLayout(QLayout* layout)
{
    // A widget takes a new layout only when it has none, so the old one goes first. Deleting a
    // layout does not delete the widgets in it. The layout passed in must not be the one already
    // installed.
    delete m_contentArea.layout();
    if (layout)
        m_contentArea.setLayout(layout);
    m_hasContent = layout != nullptr;
    if (layout)
        updateContentGeometry();
}

void Spoiler::updateContentGeometry()
{
    // Measured once, while the stored value is negative. Taking the content area's maximum off the
    // size hint leaves the header: a hint of 24 with a folded area of 0 gives 24. A content hint
    // of 100 then animates the spoiler from 24 to 124 and the area from 0 to 100.
    if (m_collapsedHeight < 0)
        m_collapsedHeight = sizeHint().height() - m_contentArea.maximumHeight();
    const QLayout* content = m_contentArea.layout();
    const int contentHeight = content ? content->sizeHint().height() : 0;
    const int last = m_toggleAnimation.animationCount() - 1;
    for (int i = 0; i <= last; ++i) {
        QPropertyAnimation* animation = static_cast<QPropertyAnimation*>(m_toggleAnimation.animationAt(i));
        animation->setDuration(m_animationDuration);
        if (i < last) {
            animation->setStartValue(m_collapsedHeight);
            animation->setEndValue(m_collapsedHeight + contentHeight);
        } else {
            animation->setStartValue(0);
            animation->setEndValue(contentHeight);
        }
    }
}

QString Spoiler::title() const
{
    return m_toggleButton.text();
}

void Spoiler::setTitle(const QString& title)
{
    m_toggleButton.setText(title);
}

int Spoiler::animationDuration() const
{
    return m_animationDuration;
}

void Spoiler::setAnimationDuration(int ms)
{
    // Shorter times are raised to the minimum: 50 becomes 200, 500 stays. The animations take the
    // value over in the next updateContentGeometry, which each toggle with content runs before
    // starting.
    m_animationDuration = qMax(ms, MinimumAnimationDuration);
}

bool Spoiler::isInSpoiler() const
{
    if (!m_mainWidget) {
        qWarning("Spoiler::isInSpoiler() is called while main widget is NULL");
        return false;
    }
    // Without a splitter the widget counts as being in the spoiler; otherwise indexOf() gives -1
    // when the splitter does not hold it.
    return !m_splitter || m_splitter->indexOf(m_mainWidget) < 0;
}

void Spoiler::setInSpoiler(bool inSpoiler)
{
    if (!m_mainWidget) {
        qWarning("Spoiler::setInSpoiler() is called while main widget is NULL");
        return;
    }
    if (inSpoiler == isInSpoiler())
        return;
    if (inSpoiler)
        moveToAltParent();
    else
        moveToSplitter();
}

void Spoiler::setWidgetVisibility(UserSettings::DravikAreaVisibility visibility, bool force)
{
    if (visibility == m_visibility && !force)
        return;
    m_visibility = visibility;
    // In the splitter the caller looks after the pane.
    if (!m_mainWidget || !isInSpoiler())
        return;
    switch (visibility) {
    case UserSettings::Expanded:
    case UserSettings::Collapsed: {
        const bool expanded = visibility == UserSettings::Expanded;
        m_mainWidget->show();
        show();
        m_toggleButton.setChecked(expanded);
        // setChecked() does not emit clicked, so the slot is called directly to set the arrow and
        // run the animation.
        toggleClicked(expanded);
        break;
    }
    case UserSettings::Hidden:
        m_mainWidget->hide();
        hide();
        break;
    }
}

UserSettings::DravikAreaVisibility Spoiler::getWidgetVisibility() const
{
    return m_visibility;
}

void Spoiler::moveToAltParent()
{
    if (!m_mainWidget || !m_splitter)
        return;
    const int index = m_splitter->indexOf(m_mainWidget);
    m_placeHolder = new QWidget();
    QWidget* replaced = m_splitter->replaceWidget(index, m_placeHolder);
    // The hide must follow the replacement, because the new widget inherits the visible state of
    // the one it replaces.
    m_placeHolder->hide();
    if (replaced != m_mainWidget) {
        qWarning("m_splitter->replaceWidget() returned unexpected widget");
        // A placeholder the splitter did not take would be left behind for nothing.
        if (m_splitter->indexOf(m_placeHolder) < 0)
            delete m_placeHolder.data();
        return;
    }
    QVBoxLayout* layout = new QVBoxLayout(m_altParent);
    layout->addWidget(m_mainWidget);
    setContentLayout(layout);
    // The content layout is already in place, so the toggle can animate. The state itself is
    // unchanged, and without force the call would return at once.
    setWidgetVisibility(m_visibility, true);
}

void Spoiler::moveToSplitter()
{
    if (!m_mainWidget || !m_splitter || !m_placeHolder)
        return;
    // Looked up before anything is changed: if the splitter no longer holds the placeholder, the
    // widget stays where it is.
    const int index = m_splitter->indexOf(m_placeHolder);
    if (index < 0)
        return;
    {
        // The new, empty content layout is built on a short-lived widget and taken over.
        QWidget temporary(m_altParent);
        setContentLayout(new QVBoxLayout(&temporary));
    }
    // The placeholder comes back; deleting it clears the guarded pointer.
    delete m_splitter->replaceWidget(index, m_mainWidget);
    hide();
    // The widget inherits the hidden state of the placeholder, so it has to be shown explicitly
    // unless it is meant to be Hidden.
    if (m_visibility != UserSettings::Hidden)
        m_mainWidget->show();
}

void Spoiler::toggleClicked(bool checked)
{
    m_toggleButton.setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
    if (m_hasContent) {
        m_toggleAnimation.setDirection(checked ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        // Refreshes the heights just before the start, so content that changed size since the last
        // toggle unfolds fully. Running backward uses the same values from end to start.
        updateContentGeometry();
        m_toggleAnimation.start();
    }
    m_visibility = checked ? UserSettings::Expanded : UserSettings::Collapsed;
}

void Spoiler::splitterMoved(int pos, int index)
{
    if (!m_mainWidget || !m_splitter)
        return;
    const int pane = m_splitter->indexOf(m_mainWidget);
    // Handle i lies just before pane i, so handle 1 borders pane 0 and handle 2 borders pane 2.
    // Moves of other handles, or with the widget in another pane, leave the state alone, as does
    // an index of -1 while it is in the spoiler.
    if ((pane == 0 && index == 1) || (pane == 2 && index == 2))
        m_visibility = m_mainWidget->height() == 0 ? UserSettings::Collapsed : UserSettings::Expanded;
}
