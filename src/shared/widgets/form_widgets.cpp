/*
 * Builds the small pieces that forms share: coloured labels and error lines, icons inside fields,
 * a password toggle, a tick box with wrapping text, the parts of a glass panel, a button's busy
 * state, an elided label, an entrance animation and a one- or two-column arrangement. Text and
 * surface colours are passed as tones, functions from the theme to a colour, while icons are drawn
 * in one colour and have to be drawn again when the theme changes. The free functions mostly
 * return widgets without a parent, which the caller must put into a layout. The classes attach to
 * a widget they are given and change it in place.
 */
#include "shared/widgets/form_widgets.h"

#include "shared/theme/splash_colors.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/button_busy_indicator.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/entrance_effect.h"
#include "shared/widgets/form_keyboard.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/ui_font.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace tovran {

using SplashColors::withAlpha;

// A tone is looked up when it is needed rather than when the widget is built, so the same label
// can follow a change of theme.
Tone textTone() {
    return [](const AppUiTheme &ui) { return ui.text; };
}

Tone mutedTone() {
    return [](const AppUiTheme &ui) { return ui.textMuted; };
}

Tone dangerTone() {
    return [](const AppUiTheme &ui) { return ui.danger; };
}

Tone dangerSurfaceTone() {
    return [](const AppUiTheme &ui) { return ui.dangerSurface; };
}

Tone dangerBorderTone() {
    return [](const AppUiTheme &ui) {
        // Taken from the danger colour itself, so the border follows the theme with it;
        // setAlphaF() leaves the hue and sets 45% opacity.
        QColor border = ui.danger;
        border.setAlphaF(0.45f);
        return border;
    };
}

QLabel *formFieldLabel(const QString &text) {
    return new ToneLabel(text, uiFont(12.5, QFont::DemiBold), textTone());
}

QLabel *formErrorLabel() {
    auto *label = new ToneLabel(QString(), uiFont(12), [](const AppUiTheme &ui) { return ui.danger; });
    label->setWordWrap(true);
    label->setContentsMargins(2, 5, 0, 0);
    // Hidden until there is something to say, so that a valid field leaves no gap below it in the
    // layout. showFieldMessage() brings it up.
    label->hide();
    return label;
}

// No message and an empty message differ here: nullopt hides the line and clears the field's error
// mark, while an empty string still shows the line and marks the field.
void showFieldMessage(QLabel *line, QWidget *field, const std::optional<QString> &message) {
    line->setText(message.value_or(QString()));
    line->setVisible(message.has_value());
    AppTheme::setFieldError(field, message.has_value());
}

QAction *addLeadingIcon(QLineEdit *field, const QString &icon) {
    // The window's style sheet sizes icon buttons for toolbars; the field's
    // own icon buttons stay bare.
    field->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; margin: 0px; min-width: 0px; min-height: 0px;"
                                        " border: none; background: transparent; }"));
    auto *action = new QAction(field);
    field->addAction(action, QLineEdit::LeadingPosition);
    // The field may not be in its window yet, so the light theme's colour stands in.
    // refreshFieldIcons() draws the icon again in the field's own theme and has to be called for
    // that.
    action->setIcon(MaterialIcon::icon(icon, 18, AppUiTheme::light().textMuted));
    // A finished QIcon cannot be recoloured, so the action carries the icon's name for
    // refreshFieldIcons() to draw from.
    action->setProperty("iconName", icon);
    return action;
}

void refreshFieldIcons(QLineEdit *field) {
    const QColor muted = AppUiTheme::of(field).textMuted;
    for (QAction *action : field->actions()) {
        const QString icon = action->property("iconName").toString();
        // Actions without the name are left as they are, among them the password toggle, whose
        // icon PasswordVisibility draws in setHidden().
        if (!icon.isEmpty()) action->setIcon(MaterialIcon::icon(icon, 18, muted));
    }
}

IconComboBox::IconComboBox(const QString &icon, QWidget *parent) : QComboBox(parent), icon_(icon) {
    // Room for the icon; the rest of the look comes from the window's sheet.
    setStyleSheet(QStringLiteral("QComboBox { padding-left: 38px; }"));
    // The width is worked out from the minimum length of eight characters, not from the longest
    // entry, so one long entry cannot widen the whole form. Entries too long for the list are
    // elided there.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    view()->setTextElideMode(Qt::ElideRight);
}

void IconComboBox::paintEvent(QPaintEvent *event) {
    QComboBox::paintEvent(event);
    QPainter painter(this);
    // Centres the 18 pixel icon: a box 40 high gives y = 11. Across, the icon covers 11 to 29,
    // which leaves 9 pixels before the text at the 38 pixel padding.
    const qreal y = (height() - 18) / 2.0;
    QColor color = AppUiTheme::of(this).textMuted;
    // The style greys only what it draws itself; this icon is painted on top and has to be faded
    // by hand.
    if (!isEnabled()) color.setAlphaF(0.5f);
    MaterialIcon::paint(&painter, QRectF(11, y, 18, 18), icon_, color);
}

PasswordVisibility::PasswordVisibility(QLineEdit *field) : QObject(field), field_(field), action_(new QAction(field)) {
    field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    field->addAction(action_, QLineEdit::TrailingPosition);
    // Must follow addAction(): that call creates the tool button which toggleByShortcut() looks
    // for among the field's children. The first setHidden() comes last, so the tooltip it writes
    // already gets the keys added.
    toggleByShortcut(field, action_);
    connect(action_, &QAction::triggered, this, &PasswordVisibility::toggle);
    setHidden(true);
}

void PasswordVisibility::setHidden(bool hidden) {
    hidden_ = hidden;
    field_->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    const QColor muted = AppUiTheme::of(field_).textMuted;
    action_->setIcon(MaterialIcon::icon(hidden ? QStringLiteral("visibility") : QStringLiteral("visibility_off"), 18,
                                        muted));
    const QString label = hidden ? QStringLiteral("Show password") : QStringLiteral("Hide password");
    action_->setText(label);
    // Written without the keys on purpose: the handler connected by toggleByShortcut() adds them
    // on each change, so "Show password" ends up as "Show password (Alt+F8)" where the platform
    // writes the keys that way.
    action_->setToolTip(label);
}

ConfirmationBox::ConfirmationBox(const QString &text, QWidget *parent)
    : QWidget(parent), box_(new QCheckBox), label_(new ToneLabel(text, uiFont(13), textTone())) {
    label_->setWordWrap(true);
    label_->setCursor(Qt::PointingHandCursor);
    // A check box cannot wrap its own text, so the text is a separate label, and its clicks are
    // passed on to the box through eventFilter().
    label_->installEventFilter(this);
    box_->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 12, 10);
    row->setSpacing(10);
    // Kept at the top so the box stays beside the first line when the text wraps.
    row->addWidget(box_, 0, Qt::AlignTop);
    row->addWidget(label_, 1);
}

QString ConfirmationBox::text() const { return label_->text(); }

bool ConfirmationBox::eventFilter(QObject *watched, QEvent *event) {
    if (watched == label_ && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // As with a real button, letting go outside the label cancels the click. click() toggles
        // the box and emits its signals just as pressing the box would.
        if (mouse->button() == Qt::LeftButton && box_->isEnabled() && label_->rect().contains(mouse->position().toPoint()))
            box_->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ConfirmationBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainterPath shape;
    // Half a pixel in, so the 1 pixel outline fills whole pixels: at a width of 200 it runs from
    // 0.5 to 199.5 and covers the first and last columns without blurring.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, ui.panelMuted);
    painter.setPen(QPen(ui.border, 1));
    painter.drawPath(shape);
}

QWidget *glassContextRow(const QString &icon, const QString &title, const QString &description) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new IconTile(icon, 34, 18, fixedTone(withAlpha(Qt::white, 0.08)),
                                   fixedTone(withAlpha(Qt::white, 0.16)), fixedTone(SplashColors::lightCyan)),
                      0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ToneLabel(title, uiFont(13.5, QFont::Bold), fixedTone(glassText)));
    auto *line = new ToneLabel(description, uiFont(12.5), fixedTone(withAlpha(glassText, 0.70)));
    line->setWordWrap(true);
    texts->addWidget(line);
    layout->addLayout(texts, 1);
    return row;
}

QWidget *glassGraphic(const QString &icon, int tileSize, const QString &title, const QString &text) {
    auto *graphic = new ToneBox(fixedTone(withAlpha(QColor(0x0a, 0x1b, 0x36), 0.55)),
                                fixedTone(withAlpha(Qt::white, 0.14)));
    auto *graphicRow = new QHBoxLayout(graphic);
    graphicRow->setContentsMargins(16, 16, 16, 16);
    graphicRow->setSpacing(14);
    graphicRow->addWidget(new IconTile(icon, tileSize, 28, fixedTone(withAlpha(QColor(0x3b, 0x82, 0xf6), 0.22)),
                                       fixedTone(withAlpha(SplashColors::lightBlue, 0.40)),
                                       fixedTone(SplashColors::lightCyan)),
                          0, Qt::AlignTop);
    auto *graphicTexts = new QVBoxLayout;
    graphicTexts->setSpacing(4);
    graphicTexts->addWidget(new ToneLabel(title, uiFont(15, QFont::Bold), fixedTone(glassText)));
    auto *graphicText = new ToneLabel(text, uiFont(12.5), fixedTone(withAlpha(glassText, 0.72)));
    graphicText->setWordWrap(true);
    graphicTexts->addWidget(graphicText);
    graphicRow->addLayout(graphicTexts, 1);
    return graphic;
}

void addGlassHeading(QBoxLayout *column, const QString &heading, const QString &text) {
    auto *title = new ToneLabel(heading, uiFont(32, QFont::ExtraBold), fixedTone(glassText));
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(12);
    auto *body = new ToneLabel(text, uiFont(14.5), fixedTone(withAlpha(glassText, 0.76)));
    body->setWordWrap(true);
    column->addWidget(body);
}

QIcon spinnerIcon(int step, const QColor &color, int size) {
    QIcon icon;
    // One pixmap for normal and one for doubled screens: size 16 gives 16 and 32 real pixels, both
    // drawn in the same 16 unit coordinates.
    for (qreal dpr : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * dpr);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The arc is inset by a full pen width so the stroke is not clipped: size 16 gives a pen
        // of 2 and an arc box from 2 to 14, with the stroke reaching from 1 to 15.
        const qreal pen = size / 8.0;
        painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles in sixteenths of a degree, anticlockwise, so the minus sign turns the
        // spinner clockwise. Step 3 starts at -90 degrees, and step 12 looks like step 0 again.
        // The arc covers 270 degrees and leaves a quarter open.
        painter.drawArc(QRectF(pen, pen, size - 2 * pen, size - 2 * pen), -step * 30 * 16, 270 * 16);
        painter.end();
        icon.addPixmap(pixmap, QIcon::Normal);
        // Given explicitly, as Qt would otherwise make a greyed version for a disabled button.
        icon.addPixmap(pixmap, QIcon::Disabled);
    }
    return icon;
}

ButtonBusyState::ButtonBusyState(QPushButton *button, QString idleIcon, QString idleText, QString busyText)
    : QObject(button), button_(button), idleIcon_(std::move(idleIcon)), idleText_(std::move(idleText)),
      busyText_(std::move(busyText)), spinner_(new ButtonBusyIndicator(button, 16, [](const QPushButton *busy) {
          QColor color = AppUiTheme::of(busy).text;
          color.setAlphaF(0.6f);
          return color;
      })) {
    // Only the text is set here. The button keeps whatever icon it has until the first busy spell
    // ends and setBusy() draws the idle one.
    button_->setText(idleText_);
}

bool ButtonBusyState::isBusy() const { return spinner_->isBusy(); }

void ButtonBusyState::setBusy(bool busy) {
    // Comes before the early return, so setBusy(false) on an idle button still enables it, while a
    // repeated setBusy(true) does not start the spinner over.
    button_->setEnabled(!busy);
    if (busy == spinner_->isBusy()) return;
    if (busy) {
        button_->setText(busyText_);
        spinner_->setBusy(true);
        return;
    }
    // The spinner stops first, so the idle text and icon set after it have the last word.
    spinner_->setBusy(false);
    button_->setText(idleText_);
    // Drawn again rather than kept: the theme may have changed meanwhile.
    button_->setIcon(MaterialIcon::icon(idleIcon_, 18, buttonTextColor(ButtonKind::filled, button_)));
    button_->setIconSize(QSize(18, 18));
}

ElidedLabel::ElidedLabel(int maxLines, const QFont &font, Tone tone, QWidget *parent)
    : QWidget(parent), maxLines_(maxLines), tone_(std::move(tone)) {
    setFont(font);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Layouts ask heightForWidth() only when the size policy says the height depends on the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedLabel::setMaxLines(int maxLines) {
    maxLines_ = maxLines;
    // A new line limit can change the height, so the layout must ask again; a new tone or
    // alignment needs only a repaint.
    updateGeometry();
    update();
}

void ElidedLabel::setText(const QString &text) {
    text_ = text;
    updateGeometry();
    update();
}

void ElidedLabel::setTone(Tone tone) {
    tone_ = std::move(tone);
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

// Measuring and painting both break the text here, with the same font and line limit, so the
// height asked for fits the lines drawn.
QStringList ElidedLabel::lines(int width, bool *cut) const {
    return lines_.lines(text_, font(), width, maxLines_, cut);
}

int ElidedLabel::heightForWidth(int width) const {
    // Empty text still counts as one line, so the rows below do not jump when text arrives.
    const int count = qMax(1, int(lines(width).size()));
    return qCeil(QFontMetricsF(font()).lineSpacing() * count);
}

QSize ElidedLabel::sizeHint() const {
    // The spare pixel keeps rounding from breaking a text that just fits. Text 620 wide asks for
    // 400 and the height of its lines at that width.
    const int width = qMin(qCeil(lines_.advance(text_, font())) + 1, 400);
    return QSize(width, heightForWidth(width));
}

QSize ElidedLabel::minimumSizeHint() const { return QSize(40, qCeil(QFontMetricsF(font()).lineSpacing())); }

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(tone_(AppUiTheme::of(this)));
    const QFontMetricsF metrics(font());
    bool cut = false;
    const QStringList shown = lines(width(), &cut);
    // Whether the text is cut depends on the current width, so it is settled at each paint.
    offerWholeTextWhileCut(this, text_, cut);
    // Centres the lines as a block: two lines of 16 in a height of 60 start at 14.
    const qreal top = (height() - metrics.lineSpacing() * shown.size()) / 2;
    for (int i = 0; i < shown.size(); ++i) {
        const qreal room = width() - metrics.horizontalAdvance(shown[i]);
        // Shifts each line by the room it leaves: a line of 140 in a width of 200 starts at 60
        // when right-aligned and at 30 when centred. Other alignments start at the left edge.
        const qreal x = alignment_ & Qt::AlignRight ? room : alignment_ & Qt::AlignHCenter ? room / 2 : 0;
        painter.drawText(QPointF(x, top + i * metrics.lineSpacing() + metrics.ascent()), shown[i]);
    }
}

FormEntrance::FormEntrance(QWidget *content, int durationMs, QObject *parent)
    : QObject(parent), effect_(EntranceEffect::attach(content)) {
    animation_ = new EntranceAnimation(
        durationMs,
        [this](qreal t) {
            if (!effect_) return;
            // Falls from 1 to 0 as the animation runs, so the offset shrinks to nothing while the
            // first value passed to setState() rises from 0 to 1.
            const qreal slide = 1.0 - Motion::easeOutCubic().valueForProgress(t);
            effect_->setState(Motion::easeOut().valueForProgress(t), QPointF(0.025 * slide, 0.02 * slide));
        },
        this);
    // Puts the content in its starting state at once, so it does not appear in its final place
    // before startOnce() runs. It stays like this until then.
    effect_->setState(0.0, QPointF(0.025, 0.02));
}

void FormEntrance::startOnce() {
    // Later calls do nothing, so a form that is shown again does not replay its entrance.
    if (started_) return;
    started_ = true;
    animation_->start();
}

qreal FormEntrance::progress() const { return animation_->value(); }

// Creates no layout itself: the first apply() does, and has to be called for the form to be
// arranged.
ContextColumns::ContextColumns(QWidget *content, QWidget *context, QWidget *form, Sizes sizes)
    : content_(content), context_(context), form_(form), sizes_(sizes) {
    // Owned by the content whether or not the current layout holds them.
    context_->setParent(content_);
    form_->setParent(content_);
}

namespace {

// Holds the form beside the explanatory panel where centring put it for the
// row's width: a message that makes the form taller grows it downwards
// instead of moving the fields the user is looking at.
class FormRowAnchor : public QObject {
public:
    // The owner is the row's layout. When apply() deletes that layout the anchor goes with it, so
    // its plain pointers to the spacer and the column are not used after them.
    FormRowAnchor(QWidget *row, QWidget *context, QWidget *form, QSpacerItem *top, QLayout *column, QObject *owner)
        : QObject(owner), row_(row), context_(context), form_(form), top_(top), column_(column) {
        row_->installEventFilter(this);
        // A row that keeps its size after the switch sends no resize.
        QMetaObject::invokeMethod(this, &FormRowAnchor::place, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Reacts to the width alone. A message that makes the row taller changes only its height,
        // so the spacer above the form, and with it the fields, stays put. The starting width of
        // -1 lets the first resize through.
        if (watched == row_ && event->type() == QEvent::Resize && row_->width() != width_) place();
        return QObject::eventFilter(watched, event);
    }

private:
    void place() {
        width_ = row_->width();
        {
            const int contextWidth = context_->width() > 0 ? context_->width() : row_->width() - form_->width();
            // Wrapped text has no single height, so it is measured at the width it gets;
            // sizeHint() would assume another width.
            const int contextHeight = context_->hasHeightForWidth() ? context_->heightForWidth(contextWidth)
                                                                     : context_->sizeHint().height();
            const int formHeight = form_->hasHeightForWidth() ? form_->heightForWidth(form_->width())
                                                               : form_->sizeHint().height();
            // A panel 500 high beside a form 300 high puts 100 above the form. A form taller than
            // the panel gets 0 and starts at the top.
            top_->changeSize(0, qMax(0, (contextHeight - formHeight) / 2), QSizePolicy::Minimum, QSizePolicy::Fixed);
            // The layout keeps the sizes it worked out before and would not notice the changed
            // spacer otherwise.
            column_->invalidate();
        }
    }

    QWidget *row_;
    QWidget *context_;
    QWidget *form_;
    QSpacerItem *top_;
    QLayout *column_;
    int width_ = -1;
};

} // namespace

bool ContextColumns::apply(bool twoColumns) {
    // The first call goes through whichever arrangement it asks for; after that only a real change
    // rebuilds the layout. The result tells the caller whether anything moved.
    if (set_ && twoColumns == twoColumns_) return false;
    set_ = true;
    twoColumns_ = twoColumns;
    // A widget holds one layout at a time, so the old one must go before the new one is made.
    // Deleting it leaves the panel and the form alive as children of the content.
    delete layout_;
    if (twoColumns) {
        layout_ = new QHBoxLayout(content_);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(24);
        layout_->addWidget(context_, 1);
        auto *formColumn = new QVBoxLayout;
        formColumn->setSpacing(0);
        // Starts at no height and belongs to the column once added; FormRowAnchor keeps a pointer
        // to it and sets its height once the widths are known.
        auto *top = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        formColumn->addItem(top);
        formColumn->addWidget(form_);
        // Takes up the height left over below the form, so the form can grow downwards into it.
        formColumn->addStretch(1);
        layout_->addLayout(formColumn);
        new FormRowAnchor(content_, context_, form_, top, formColumn, layout_);
        form_->setFixedWidth(sizes_.formWidth);
        context_->show();
        content_->setMaximumWidth(sizes_.rowMaxWidth);
    } else {
        layout_ = new QVBoxLayout(content_);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->addWidget(form_);
        // Undoes setFixedWidth() from the two-column arrangement, which set both limits; otherwise
        // the form would keep that width when alone.
        form_->setMinimumWidth(0);
        form_->setMaximumWidth(QWIDGETSIZE_MAX);
        // Still a child of the content though no layout places it now, so left visible it would be
        // drawn at its old position along with the form.
        context_->hide();
        content_->setMaximumWidth(sizes_.aloneMaxWidth);
    }
    content_->updateGeometry();
    return true;
}

} // namespace tovran
