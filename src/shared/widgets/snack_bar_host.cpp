/*
 * Shows one message at a time in a rounded bar laid over a window. install() gives a window its
 * single host, which of() finds again from a widget inside it. Each show() first clears the
 * previous message through hideCurrent(), then fills in the new one, places the bar, raises it and
 * starts the timer. place() measures the text and button and hands the rectangles to avoid to
 * snackBarPlace(), which is plain geometry without widget state. An event filter on the window
 * repeats the placing when it is resized.
 */
#include "shared/widgets/snack_bar_host.h"

#include "shared/theme/app_text_theme.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/plain_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace tovran {

namespace {
constexpr int maxWidth = 560;
constexpr int bottomMargin = 24;
constexpr int sideMargin = 16;
// Between the bar and a control it keeps clear of.
constexpr int obstacleGap = 8;
constexpr char keepClearProperty[] = "snackBarKeepsClear";
} // namespace

SnackBarHost::SnackBarHost(QWidget *window)
    : QWidget(window), window_(window), label_(new PlainLabel(this)), action_(new QPushButton(this)) {
    setObjectName(QStringLiteral("snackBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    label_->setWordWrap(true);
    label_->setFont(appFont(13));
    layout->addWidget(label_, 1);
    action_->setObjectName(QStringLiteral("snackBarAction"));
    action_->setProperty("ownFocusIndicator", true);
    action_->setFlat(true);
    action_->setCursor(Qt::PointingHandCursor);
    action_->hide();
    // The callback is copied because hideCurrent() empties runAction_.
    connect(action_, &QPushButton::clicked, this, [this] {
        // Closing first: the action may open a window or replace the message.
        const auto run = runAction_;
        hideCurrent();
        if (run) run();
    });
    layout->addWidget(action_, 0, Qt::AlignVCenter);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &SnackBarHost::hideCurrent);
    window->installEventFilter(this);
    // A child not hidden explicitly would appear together with its window. Other methods read
    // isHidden(), which tells the bar's own state even while the window is not on screen.
    QWidget::hide();
}

SnackBarHost *SnackBarHost::install(QWidget *window) {
    if (!window) return nullptr;
    if (auto *existing = window->findChild<SnackBarHost *>(QString(), Qt::FindDirectChildrenOnly)) return existing;
    return new SnackBarHost(window);
}

// Looks among the direct children at each level up and stops at the first window, so a dialog
// without a host gets null and not the host of the window behind it.
SnackBarHost *SnackBarHost::of(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *host = w->findChild<SnackBarHost *>(QString(), Qt::FindDirectChildrenOnly)) return host;
        if (w->isWindow()) break;
    }
    return nullptr;
}

void SnackBarHost::showMessage(const QWidget *widget, const QString &text, std::optional<QColor> background,
                               const QWidget *about) {
    if (auto *host = of(widget)) host->show(text, background, about);
}

void SnackBarHost::keepClearOf(QWidget *widget) {
    if (widget) widget->setProperty(keepClearProperty, true);
}

void SnackBarHost::show(const QString &text, std::optional<QColor> background, const QWidget *about) {
    show(text, background, duration_, std::nullopt, about);
}

QPushButton *SnackBarHost::actionButton() const { return action_->isHidden() || isHidden() ? nullptr : action_; }

void SnackBarHost::show(const QString &text, std::optional<QColor> background, int durationMs,
                        std::optional<Action> action, const QWidget *about) {
    // Also resets the button, callback and fill, so that a message without an action does not
    // inherit the last one's.
    hideCurrent();
    about_ = about;
    if (action) {
        action_->setText(action->text);
        runAction_ = std::move(action->run);
        const QColor foreground = AppTheme::of(this).snackBarForeground;
        // The bar's fill may be red or green as well as dark: a white border
        // shows focus on each, where the shared blue ring would not. A
        // transparent one unfocused keeps the text in place.
        action_->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 700; background: transparent;"
                                              " border: 2px solid transparent; border-radius: 4px; padding: 2px 6px; }"
                                              " QPushButton:focus { border-color: %1; }")
                                   .arg(foreground.name()));
        action_->show();
    }
    background_ = background;
    label_->setText(text);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, AppTheme::of(this).snackBarForeground);
    label_->setPalette(palette);
    // Comes after the text and button are set, because both are measured, and before the bar
    // appears, so that it does not show at its old position.
    place();
    raise();
    QWidget::show();
    timer_.start(durationMs);
}

void SnackBarHost::hideCurrent() {
    timer_.stop();
    label_->clear();
    action_->hide();
    runAction_ = nullptr;
    background_.reset();
    about_.clear();
    QWidget::hide();
}

bool SnackBarHost::isShowing() const { return !isHidden(); }

QString SnackBarHost::currentText() const { return isHidden() ? QString() : label_->text(); }

bool SnackBarHost::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_ && event->type() == QEvent::Resize && !isHidden()) place();
    // A child added later is stacked above its siblings and could cover the bar.
    if (watched == window_ && event->type() == QEvent::ChildAdded && !isHidden()) raise();
    return QWidget::eventFilter(watched, event);
}

void SnackBarHost::place() {
    if (!window_) return;
    const int available = window_->width() - 2 * sideMargin;
    const int width = qMax(120, qMin(maxWidth, available));
    // isHidden() and not isVisible(): show() gets here while the bar is still hidden, when none of
    // its children counts as visible.
    const int actionWidth = action_->isHidden() ? 0 : action_->sizeHint().width() + 12;
    // The 32 here and the 24 added to the height are the layout's margins, 16 on each side and 12
    // above and below; they have to change together.
    const int textWidth = width - 32 - actionWidth;
    const QSize textSize = label_->fontMetrics()
                               .boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, label_->text())
                               .size();
    const int height = qMax(textSize.height(), action_->isHidden() ? 0 : action_->sizeHint().height()) + 24;
    // Short messages get a bar only as wide as they need.
    const int fitted = qMin(width, qMax(textSize.width() + 32 + actionWidth, 240));
    std::optional<QRect> about;
    if (about_ && about_->isVisible() && about_->window() == window_->window())
        about = QRect(about_->mapTo(window_, QPoint(0, 0)), about_->size());
    setGeometry(
        snackBarPlace(QRect(0, 0, window_->width(), window_->height()), QSize(fitted, height), obstacles(), about));
}

// Maps about_ exactly as place() does, since snackBarPlace() recognises that control by comparing
// rectangles. Hidden widgets and those in another window are left out.
QList<QRect> SnackBarHost::obstacles() const {
    QList<QRect> boxes;
    const auto add = [&](const QWidget *widget) {
        if (widget && widget != this && widget->isVisible() && widget->window() == window_->window())
            boxes << QRect(widget->mapTo(window_, QPoint(0, 0)), widget->size());
    };
    add(about_);
    const QList<QWidget *> children = window_->findChildren<QWidget *>();
    for (const QWidget *child : children)
        if (child->property(keepClearProperty).toBool()) add(child);
    return boxes;
}

QRect snackBarPlace(const QRect &window, QSize size, const QList<QRect> &obstacles, std::optional<QRect> about) {
    QRect box(window.left() + (window.width() - size.width()) / 2, window.bottom() + 1 - bottomMargin - size.height(),
              size.width(), size.height());
    const auto collides = [&](const QRect &candidate) {
        for (const QRect &obstacle : obstacles)
            if (candidate.adjusted(0, -obstacleGap, 0, obstacleGap).intersects(obstacle)) return &obstacle;
        return static_cast<const QRect *>(nullptr);
    };
    // Each step rises above one obstacle; there are no more steps than obstacles.
    for (qsizetype step = 0; step <= obstacles.size() && box.top() >= window.top(); ++step) {
        // A rise goes strictly upwards, so an obstacle once passed is not met again. The loop
        // allows one round more than there are obstacles, to check the place the last rise
        // reached.
        const QRect *hit = collides(box);
        if (!hit) return box;
        // In a window 800 high, a bar of 48 starts at 728. An obstacle at 744 moves its bottom row
        // to 735 and its top to 688, leaving the 8 rows from 736 to 743 free. Without the extra 1
        // the next check would hit the same obstacle again.
        box.moveBottom(hit->top() - obstacleGap - 1);
        // Risen above the control it is about, the bar stays over it: centred on
        // the window it could hang off the edge of the form that holds it.
        if (about && *hit == *about) {
            const int left = about->left() + (about->width() - size.width()) / 2;
            // In a window 400 wide, a bar of 240 about a control at 300, 100 wide, would start at
            // 230; the right margin holds it at 144. If both margins cannot be kept, the left one
            // wins.
            box.moveLeft(qMax(window.left() + sideMargin, qMin(left, window.right() + 1 - sideMargin - size.width())));
        }
    }
    // No room above them all: the top of the window, clear of whatever it can be.
    box.moveTop(window.top() + obstacleGap);
    return box;
}

QColor SnackBarHost::effectiveBackground() const {
    // Looked up at each paint, so a message without its own fill takes the theme's colour of that
    // moment.
    if (background_) return *background_;
    return AppTheme::of(this).snackBarBackground;
}

void SnackBarHost::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(path, effectiveBackground());
}

} // namespace tovran
