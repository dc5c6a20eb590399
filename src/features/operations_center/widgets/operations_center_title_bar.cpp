/*
 * Draws and runs the window's own title bar: logo, names, a warning icon and the minimize and
 * close buttons. The two controllers report changes through their signals, and each one leads to
 * rebuild, which reads both again and passes the results to the child widgets. The brand mark
 * downloads its logo by itself and paints a built-in icon until a picture is ready. The buttons
 * paint their own hover fade, and their clicks go to the window controller or to the close
 * callback.
 */
#include "features/operations_center/widgets/operations_center_title_bar.h"

#include "core/network/reply_body_limit.h"
#include "features/application_branding/controllers/application_branding_controller.h"
#include "features/operations_center/controllers/operations_center_window_controller.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/console_palette.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/plain_text.h"
#include "shared/widgets/ui_font.h"
#include "shared/widgets/focus_keeper.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

namespace tovran {

namespace {

// Fixed colours: the bar does not follow the application theme.
using namespace console_palette;
const QColor barBackground = QColor::fromRgb(slate950);
const QColor barLine = QColor::fromRgb(slate800);
const QColor hoverFill = QColor::fromRgb(slate800);
const QColor closeHoverFill = QColor::fromRgb(0xDC, 0x26, 0x26);
const QColor disabledIcon = QColor::fromRgb(slate500);
const QColor identityGrey = QColor::fromRgb(slate300);
const QColor dividerColor = QColor::fromRgb(slate700);
const QColor warningAmber = QColor::fromRgb(0xF5, 0x9E, 0x0B);
const QColor markFill = QColor::fromRgb(blue700);

const QString systemName = QStringLiteral("Zavadav Oderovaviz Evevod");

// The short name, a thin divider and the system's name, each cut to fit.
class TitleIdentity : public QWidget {
public:
    explicit TitleIdentity(QWidget *parent = nullptr) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(24);
    }

    void setShortName(const QString &shortName) {
        shortName_ = shortName;
        // The names are painted, not held in labels, so assistive tools can read them only through
        // this accessible name.
        setAccessibleName(shortName_ + QStringLiteral(" | ") + systemName);
        update();
    }
    QString shortName() const { return shortName_; }

    // A minimum width of zero lets the layout squeeze the text, which is then elided, and keeps a
    // long name from forcing the window wider.
    QSize minimumSizeHint() const override { return QSize(0, 24); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont nameFont = uiFont(15, QFont::Bold);
        const QFont systemFont = uiFont(13);
        const QFontMetricsF nameMetrics(nameFont), systemMetrics(systemFont);
        const qreal gap = 12;
        // The short name keeps up to half the room; the system name takes the rest.
        const qreal nameWidth = qMin(qCeil(nameMetrics.horizontalAdvance(shortName_)) + 1.0, qMax(0.0, width() / 2.0));
        painter.setFont(nameFont);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, 0, nameWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         nameMetrics.elidedText(shortName_, Qt::ElideRight, nameWidth));
        // In a width of 400 with a short name 120 wide, nameWidth is 121, the divider stands at
        // 133 and the system name starts at 146 with 254 left.
        const qreal dividerX = nameWidth + gap;
        painter.fillRect(QRectF(dividerX, 3, 1, height() - 6), dividerColor);
        const qreal systemLeft = dividerX + 1 + gap;
        // In a very narrow bar the system name would start past the right edge; the clamp keeps
        // its width from going negative.
        const qreal systemWidth = qMax(0.0, width() - systemLeft);
        painter.setFont(systemFont);
        painter.setPen(identityGrey);
        painter.drawText(QRectF(systemLeft, 0, systemWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         systemMetrics.elidedText(systemName, Qt::ElideRight, systemWidth));
    }

private:
    QString shortName_;
};

} // namespace

OperationsCenterBrandMark::OperationsCenterBrandMark(QWidget *parent) : QWidget(parent) { setFixedSize(34, 34); }

OperationsCenterBrandMark::~OperationsCenterBrandMark() {
    // Stops a running download while the members that its finished handler uses still exist.
    if (reply_) reply_->abort();
}

void OperationsCenterBrandMark::setLogo(const QString &logoUrl, const QString &label) {
    // Set before the address is compared, so a new name takes effect even when the logo stays the
    // same.
    setAccessibleName(label);
    setToolTip(label);
    // The same address is not fetched twice, not even after a failed download, and logoSettled is
    // not emitted for it again.
    if (logoUrl == url_) return;
    url_ = logoUrl;
    // The old logo goes at once, so the built-in mark shows while the new one loads.
    logo_ = QPixmap();
    if (reply_) {
        // abort() can emit finished, so the handler is disconnected first; otherwise it would
        // report the old address as settled. As the handler would also have deleted the reply,
        // that is done here.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    update();
    const QUrl url(logoUrl);
    // Only a web address is fetched: the branding comes from the server and
    // must not point the program at local files.
    if (logoUrl.isEmpty() || !url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        // Emitted here too, from within setLogo itself, so that a listener is not left waiting
        // when there is nothing to fetch.
        emit logoSettled();
        return;
    }
    if (!network_) network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // Redirects are followed, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network_->get(request);
    reply_ = reply;
    limitReplyBody(reply, maxPictureBytes);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // A reply that has since been replaced is deleted but must not touch the current logo.
        if (reply != reply_) return;
        QImage image;
        // A network error, a body over the limit or data that is no picture all leave the image
        // null. The built-in mark then stays, and logoSettled is still emitted.
        if (reply->error() == QNetworkReply::NoError && !replyBodyTooLarge(reply)) image.loadFromData(reply->readAll());
        if (!image.isNull()) {
            // The picture is scaled to cover the square in device pixels. At a ratio of 2 the
            // target is 68 by 68, so a 200 by 100 picture becomes 136 by 68.
            const qreal ratio = devicePixelRatioF();
            logo_ = QPixmap::fromImage(image.scaled(QSize(34, 34) * ratio, Qt::KeepAspectRatioByExpanding,
                                                    Qt::SmoothTransformation));
            // Tells the painter that these are device pixels; without it the logo would be drawn
            // too large on a scaled display.
            logo_.setDevicePixelRatio(ratio);
        }
        update();
        emit logoSettled();
    });
}

void OperationsCenterBrandMark::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    if (!logo_.isNull()) {
        // White lies behind the logo so that its transparent parts do not show the dark bar.
        painter.fillPath(path, Qt::white);
        painter.setClipPath(path);
        const QSizeF size = logo_.deviceIndependentSize();
        // Centres the logo, whose overhang is cut by the clip path: one that is 68 by 34 starts at
        // x = -17 and loses 17 on either side.
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), logo_);
        return;
    }
    painter.fillPath(path, markFill);
    MaterialIcon::paint(&painter, QRectF(6, 6, 22, 22), QStringLiteral("thunderstorm"), Qt::white);
}

OperationsCenterWindowButton::OperationsCenterWindowButton(const QString &label, const QString &icon, bool isClose,
                                                           QWidget *parent)
    : QAbstractButton(parent), icon_(icon), isClose_(isClose) {
    setToolTip(label);
    setAccessibleName(label);
    setFixedSize(48, 52);
    // Reached with Tab, as every control is, but a click leaves no focus
    // here: the next Space or Enter would minimize the window or ask to close it.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    hoverAnimation_.setEasingCurve(QEasingCurve::OutCubic);
    // The animation only moves hover_ between 0 and 1; paintEvent uses it as the opacity of the
    // fill.
    connect(&hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        hover_ = value.toReal();
        update();
    });
}

bool OperationsCenterWindowButton::event(QEvent *event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        // Entering a disabled button aims at 0, so it shows no hover fill.
        const qreal target = event->type() == QEvent::Enter && isEnabled() ? 1.0 : 0.0;
        hoverAnimation_.stop();
        const int ms = Motion::duration(200);
        // With no time to animate, the end value is set directly.
        if (ms <= 0) {
            hover_ = target;
            update();
        } else {
            hoverAnimation_.setDuration(ms);
            // Starts from the present value, so a pointer that leaves halfway through the fade
            // turns it back without a jump.
            hoverAnimation_.setStartValue(hover_);
            hoverAnimation_.setEndValue(target);
            hoverAnimation_.start();
        }
    }
    // The base class still gets the event; only the fade is added here.
    return QAbstractButton::event(event);
}

void OperationsCenterWindowButton::keyPressEvent(QKeyEvent *event) {
    // Enter presses it as Space does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries the keypad modifier, which is therefore ignored. With Ctrl,
    // Shift or Alt held, the key goes to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (isEnabled()) click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void OperationsCenterWindowButton::changeEvent(QEvent *event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // Disabling ends the fade at once. Otherwise the old fill would come back when the button
        // is enabled again, even if the pointer had left.
        hoverAnimation_.stop();
        hover_ = 0;
    }
    QAbstractButton::changeEvent(event);
}

void OperationsCenterWindowButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && hover_ > 0) {
        QColor fill = isClose_ ? closeHoverFill : hoverFill;
        fill.setAlphaF(float(hover_));
        painter.fillRect(rect(), fill);
    }
    MaterialIcon::paint(&painter, QRectF((width() - 20) / 2.0, (height() - 20) / 2.0, 20, 20), icon_,
                        isEnabled() ? QColor(Qt::white) : disabledIcon);
}

OperationsCenterTitleBar::OperationsCenterTitleBar(ApplicationBrandingController *brandingController,
                                                   OperationsCenterWindowController *windowController,
                                                   std::function<void()> onCloseRequested, QWidget *parent)
    : QWidget(parent), branding_(brandingController), window_(windowController),
      onCloseRequested_(std::move(onCloseRequested)) {
    setObjectName(QStringLiteral("operationsCenterTitleBar"));
    // Minimize and Close take the focus only from the user: the next Space
    // there would hide the window.
    FocusKeeper::markWindowChrome(this);
    setFixedHeight(52);
    AppTheme::keepDark(this);
    // The widgets below are made without a parent; adding them to this layout makes them children
    // of the bar.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 0, 1);
    row->setSpacing(0);
    brandMark_ = new OperationsCenterBrandMark;
    row->addWidget(brandMark_, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    identity_ = new TitleIdentity;
    row->addWidget(identity_, 1, Qt::AlignVCenter);
    warning_ = MaterialIcon::label(QStringLiteral("warning_amber"), 20, warningAmber);
    warning_->setObjectName(QStringLiteral("operationsCenterTitleBarWarning"));
    // The failure is told nowhere else: Tab reaches the icon, which then
    // shows its text as a pointer over it would.
    warning_->setFocusPolicy(Qt::TabFocus);
    showToolTipOnKeyboardFocus(warning_);
    row->addWidget(warning_, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    minimize_ = new OperationsCenterWindowButton(QStringLiteral("Minimize"), QStringLiteral("remove"), false);
    minimize_->setObjectName(QStringLiteral("operationsCenterMinimizeButton"));
    connect(minimize_, &QAbstractButton::clicked, this, [this] {
        // The controller may be absent, and the button then does nothing.
        if (window_) window_->minimize();
    });
    row->addWidget(minimize_);
    close_ = new OperationsCenterWindowButton(QStringLiteral("Close Zavadav Oderovaviz Evevod"),
                                              QStringLiteral("close"), true);
    close_->setObjectName(QStringLiteral("operationsCenterCloseButton"));
    connect(close_, &QAbstractButton::clicked, this, [this] {
        // The bar does not close the window itself; it only passes the request on.
        if (onCloseRequested_) onCloseRequested_();
    });
    row->addWidget(close_);

    if (branding_) connect(branding_, &ApplicationBrandingController::changed, this, &OperationsCenterTitleBar::rebuild);
    if (window_) connect(window_, &OperationsCenterWindowController::changed, this, &OperationsCenterTitleBar::rebuild);
    // Must come last, since it uses all the child widgets made above.
    rebuild();
}

// The cast holds because the constructor puts a TitleIdentity there.
QString OperationsCenterTitleBar::shortName() const { return static_cast<TitleIdentity *>(identity_)->shortName(); }

void OperationsCenterTitleBar::rebuild() {
    const ApplicationBrandingModel branding =
        branding_ ? branding_->branding() : ApplicationBrandingModel::builtIn();
    // Without a usable logo the address is empty, which brings the built-in mark. Since setLogo
    // skips an unchanged address, a change in the window controller does not download the logo
    // again.
    brandMark_->setLogo(branding.hasUsableLogo() ? *branding.logoUrl : QString(), branding.appName);
    static_cast<TitleIdentity *>(identity_)->setShortName(branding.shortName);
    const std::optional<QString> error = window_ ? window_->errorMessage() : std::nullopt;
    // The icon shows only while there is an error, and both its tooltip and its accessible name
    // carry the text.
    warning_->setVisible(error.has_value());
    warning_->setToolTip(error.value_or(QString()));
    warning_->setAccessibleName(error.value_or(QString()));
    const bool busy = window_ && window_->isBusy();
    // Both buttons are off while the window controller is busy, so a second request cannot be
    // clicked in the meantime. Without a controller they stay enabled.
    minimize_->setEnabled(!busy);
    close_->setEnabled(!busy);
}

void OperationsCenterTitleBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), barBackground);
    // Drawn after the background, which would otherwise cover the line along the bottom edge.
    painter.fillRect(QRect(0, height() - 1, width(), 1), barLine);
}

} // namespace tovran
