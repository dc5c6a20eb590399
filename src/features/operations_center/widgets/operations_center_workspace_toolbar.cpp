/*
 * Builds the row of workspace controls and mirrors one state object into it. The constructor
 * creates the widgets and wires them to the callbacks in actions_; a button click only calls out,
 * and the row's look follows when setState is next called. setState refills the selector, restyles
 * the mode buttons, sets the badge and switches the notices, with filling_ raised while the list
 * is rebuilt. The selector and the badge are local subclasses held through QComboBox and QLabel
 * pointers, so the static_casts further down rely on the constructor having created exactly those
 * types.
 */
#include "features/operations_center/widgets/operations_center_workspace_toolbar.h"

#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/ui_font.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace tovran {

namespace {

// The selector's usual width in pixels. The constructor sets it, and resizeEvent goes back to it
// once the toolbar is at least 300 wide.
constexpr int selectorWidth = 280;

// What the selector shows of an entry "<name> · v<version>" in `width`
// pixels: the name is cut short before the version is.
QString fittedEntryLabel(const QString &label, const QFontMetrics &metrics, int width) {
    if (metrics.horizontalAdvance(label) <= width) return label;
    // The last separator counts, so a name that contains " · v" itself is still split just before
    // its version.
    const qsizetype at = label.lastIndexOf(QStringLiteral(" · v"));
    // Without a separator, or with nothing in front of it, there is no name to shorten separately,
    // so the whole label is elided.
    if (at <= 0) return metrics.elidedText(label, Qt::ElideRight, width);
    const QString version = label.mid(at);
    // With a width of 200 and a version 40 pixels wide, the name may take 160. If what is left
    // would hold no more than the ellipsis, the label is elided as a whole instead.
    const int room = width - metrics.horizontalAdvance(version);
    if (room <= metrics.horizontalAdvance(QStringLiteral("…"))) return metrics.elidedText(label, Qt::ElideRight, width);
    return metrics.elidedText(label.left(at), Qt::ElideRight, room) + version;
}

// The workspace drop-down, showing the open workspace's version however
// long its name.
class WorkspaceSelector : public QComboBox {
public:
    // With nothing chosen, the placeholder ("No saved workspaces",
    // "Unsaved workspace"), which the style leaves to QComboBox's own painting.
    QString shownText() const {
        if (currentIndex() < 0) return placeholderText();
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The style decides how much the frame and arrow take, so the text is fitted to its edit
        // field rather than to the widget's full width.
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        return fittedEntryLabel(option.currentText, fontMetrics(), field.width() - 4);
    }

protected:
    // Draws the frame first and the label second, as two style calls, so that the fitted text can
    // replace the current text in between.
    void paintEvent(QPaintEvent *) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        // With nothing chosen the hint is drawn through the ordinary label path, so its colour has
        // to be put into the role used for button text.
        if (currentIndex() < 0) option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = shownText();
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

// The key becomes the object name, by which the button can be looked up. It is created without a
// parent and is handed to the toolbar's layout by the constructor.
QPushButton *toolbarButton(const QString &key, const QString &text, ButtonKind kind, const QString &icon = QString()) {
    auto *button = new QPushButton(text);
    button->setObjectName(key);
    styleButton(button, kind, icon);
    return button;
}

// A small bold label that reads as a badge, highlighted in the primary colour when asked.
class Badge : public ToneLabel {
public:
    explicit Badge(const QString &key) : ToneLabel(QString(), uiFont(11, QFont::Bold, 0.6), mutedTone()) {
        setObjectName(key);
        setContentsMargins(10, 4, 10, 4);
        // Plain text keeps characters such as "<" in the badge from being read as markup.
        setTextFormat(Qt::PlainText);
    }
    void setBadge(const QString &text, bool highlighted) {
        setText(text);
        highlighted_ = highlighted;
        // The tone is given as a function of the theme, not as a fixed colour.
        setTone(highlighted ? Tone([](const AppUiTheme &ui) { return ui.primary; }) : mutedTone());
        // Fill and border depend on highlighted_, which can change while the text stays the same,
        // so a repaint is requested explicitly.
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        const AppUiTheme ui = AppUiTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = highlighted_ ? ui.primary : ui.panelMuted;
        // Only the fill is made faint, at 12 percent opacity; the pen below takes the primary
        // colour at full strength.
        if (highlighted_) fill.setAlphaF(0.12);
        painter.setPen(QPen(highlighted_ ? ui.primary : ui.border, 1));
        painter.setBrush(fill);
        // The half pixel inset puts the one pixel outline on pixel centres and inside the widget.
        // A radius of half the height rounds the ends completely, for example 12 for a height of
        // 24.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
        // The base class opens its own painter on this widget, and two may not be active at once,
        // so this one must end before the text is drawn over the background.
        painter.end();
        ToneLabel::paintEvent(event);
    }

private:
    bool highlighted_ = false;
};

} // namespace

// The parameter is moved into actions_, so the connections below must read the member and not the
// emptied argument.
OperationsCenterWorkspaceToolbar::OperationsCenterWorkspaceToolbar(Actions actions, QWidget *parent)
    : QWidget(parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("operationsCenterWorkspaceToolbar"));
    auto *flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);

    auto *selectorBox = new QWidget;
    auto *selectorColumn = new QVBoxLayout(selectorBox);
    selectorColumn->setContentsMargins(0, 0, 0, 0);
    selectorColumn->setSpacing(2);
    selectorColumn->addWidget(formFieldLabel(QStringLiteral("Workspace")));
    selector_ = new WorkspaceSelector;
    // The list keeps each entry's version in view too.
    selector_->view()->setTextElideMode(Qt::ElideMiddle);
    selector_->setObjectName(QStringLiteral("operations-center-layout-selector"));
    selector_->setAccessibleName(QStringLiteral("Workspace"));
    selector_->setFixedWidth(selectorWidth);
    selectorColumn->addWidget(selector_);
    flow->addWidget(selectorBox);
    // activated reports the user's choice, also when the same entry is picked again, and not
    // changes made by code. The id passed on is the item data that setState stored with the label.
    connect(selector_, &QComboBox::activated, this, [this](int index) {
        if (filling_ || index < 0 || !actions_.selectLayout) return;
        actions_.selectLayout(selector_->itemData(index).toString());
    });

    view_ = toolbarButton(QStringLiteral("operations-center-view-mode-button"), QStringLiteral("View"),
                          ButtonKind::outlined, QStringLiteral("visibility"));
    edit_ = toolbarButton(QStringLiteral("operations-center-edit-mode-button"), QStringLiteral("Edit"),
                          ButtonKind::outlined, QStringLiteral("edit"));
    // The mode buttons do not restyle themselves; they ask for a mode and keep their look until
    // setState reports it.
    connect(view_, &QPushButton::clicked, this, [this] {
        if (actions_.setMode) actions_.setMode(OperationsCenterWorkspaceMode::view);
    });
    connect(edit_, &QPushButton::clicked, this, [this] {
        if (actions_.setMode) actions_.setMode(OperationsCenterWorkspaceMode::edit);
    });
    flow->addWidget(view_);
    flow->addWidget(edit_);
    auto *indicator = new Badge(QStringLiteral("operations-center-mode-indicator"));
    modeIndicator_ = indicator;
    flow->addWidget(modeIndicator_);

    save_ = toolbarButton(QStringLiteral("operations-center-save-button"), QStringLiteral("Save"), ButtonKind::filled,
                          QStringLiteral("save"));
    discard_ = toolbarButton(QStringLiteral("operations-center-discard-button"), QStringLiteral("Discard"),
                             ButtonKind::outlined, QStringLiteral("undo"));
    new_ = toolbarButton(QStringLiteral("operations-center-new-layout-button"), QStringLiteral("New Workspace"),
                         ButtonKind::outlined, QStringLiteral("add"));
    presets_ = toolbarButton(QStringLiteral("operations-center-presets-button"), QStringLiteral("Presets"),
                             ButtonKind::outlined, QStringLiteral("dashboard_customize"));
    // Wraps a callback so that an empty one is skipped on click. The slot refers to the member of
    // actions_ instead of copying it, so run must be given members that live as long as the
    // toolbar, never a temporary.
    const auto run = [](const std::function<void()> &action) {
        return [&action] {
            if (action) action();
        };
    };
    connect(save_, &QPushButton::clicked, this, run(actions_.save));
    connect(discard_, &QPushButton::clicked, this, run(actions_.discard));
    connect(new_, &QPushButton::clicked, this, run(actions_.newWorkspace));
    connect(presets_, &QPushButton::clicked, this, run(actions_.presets));
    for (QWidget *button : {save_, discard_, new_, presets_}) flow->addWidget(button);

    localDraft_ = new ToneLabel(QStringLiteral("Local draft"), uiFont(12, QFont::DemiBold),
                                [](const AppUiTheme &ui) { return ui.warning; });
    localDraft_->setObjectName(QStringLiteral("operationsCenterLocalDraftNotice"));
    working_ = new ToneLabel(QStringLiteral("Working..."), uiFont(12, QFont::DemiBold), mutedTone());
    working_->setObjectName(QStringLiteral("operationsCenterWorkingNotice"));
    flow->addWidget(localDraft_);
    flow->addWidget(working_);
}

// Replaces everything the row shows, so the caller passes a complete state each time. The entries
// must be in before the index is set, because chosen is a position in that list.
void OperationsCenterWorkspaceToolbar::setState(const OperationsCenterToolbarState &state) {
    filling_ = true;
    selector_->clear();
    for (const auto &entry : state.entries) selector_->addItem(entry.label, entry.id);
    selector_->setPlaceholderText(state.hint);
    // Without a chosen entry the index becomes -1, which makes the selector show the hint set just
    // above.
    selector_->setCurrentIndex(state.chosen.value_or(-1));
    selector_->setEnabled(state.selectorEnabled);
    filling_ = false;

    view_->setEnabled(state.modeButtonsEnabled);
    edit_->setEnabled(state.modeButtonsEnabled);
    // "Save" is the only filled button; the current mode stands out by its outline.
    styleButton(view_, state.editMode ? ButtonKind::text : ButtonKind::outlined, QStringLiteral("visibility"));
    // In edit mode Edit is outlined and View is plain text; in view mode it is the other way
    // round.
    styleButton(edit_, state.editMode ? ButtonKind::outlined : ButtonKind::text, QStringLiteral("edit"));
    static_cast<Badge *>(modeIndicator_)->setBadge(state.modeIndicator, state.editMode);
    save_->setEnabled(state.saveEnabled);
    // Discard follows the same flag as Save, so the two are available together; New Workspace and
    // Presets share newEnabled in the same way.
    discard_->setEnabled(state.saveEnabled);
    new_->setEnabled(state.newEnabled);
    presets_->setEnabled(state.newEnabled);
    localDraft_->setVisible(state.showsLocalDraft);
    working_->setVisible(state.showsWorking);
}

QString OperationsCenterWorkspaceToolbar::modeIndicatorText() const { return modeIndicator_->text(); }
QString OperationsCenterWorkspaceToolbar::selectorShownText() const {
    return static_cast<const WorkspaceSelector *>(selector_)->shownText();
}
// isHidden tells whether the notice itself was hidden, so the answer is right even while the
// window is not on screen, when isVisible would be false.
bool OperationsCenterWorkspaceToolbar::showsLocalDraft() const { return !localDraft_->isHidden(); }
bool OperationsCenterWorkspaceToolbar::showsWorking() const { return !working_->isHidden(); }

void OperationsCenterWorkspaceToolbar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A narrow toolbar gives the selector its whole width.
    const int wanted = width() < 300 ? width() : selectorWidth;
    // A toolbar 240 wide gives a selector of 240, one 500 wide gives 280. Setting the width only
    // when it differs avoids a needless new layout pass from inside a resize.
    if (selector_->width() != wanted) selector_->setFixedWidth(wanted);
}

} // namespace tovran
