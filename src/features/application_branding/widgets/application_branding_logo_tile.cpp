/*
 * Paints a rounded square with an image or a fallback icon, and downloads the image when it is
 * given an address. Switching to other content first cancels the running download, so a late reply
 * cannot replace something newer. A null image_ makes paintEvent() draw the icon, which therefore
 * shows while loading and after a failure.
 */
#include "features/application_branding/widgets/application_branding_logo_tile.h"

#include "core/config/app_config.h"
#include "core/network/reply_body_limit.h"
#include "shared/widgets/material_icon.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>

namespace tovran {

const QString ApplicationBrandingLogoTile::defaultIcon = QStringLiteral("thunderstorm");

ApplicationBrandingLogoTile::ApplicationBrandingLogoTile(Style style, QWidget *parent)
    : QWidget(parent), style_(std::move(style)) {
    setFixedSize(style_.size, style_.size);
}

ApplicationBrandingLogoTile::~ApplicationBrandingLogoTile() { cancelDownload(); }

void ApplicationBrandingLogoTile::cancelDownload() {
    if (!reply_) return;
    QNetworkReply *reply = reply_;
    reply_.clear();
    // abort() emits finished(), so the connection is cut first; otherwise a cancelled download
    // would run finishDownload() and announce loadFinished().
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void ApplicationBrandingLogoTile::showBytes(const QByteArray &bytes) {
    cancelDownload();
    // With url_ emptied, a later showUrl() for the earlier address loads it again instead of
    // taking these bytes for its picture.
    url_.clear();
    image_ = QImage::fromData(bytes);
    update();
}

void ApplicationBrandingLogoTile::showDefault() {
    cancelDownload();
    url_.clear();
    image_ = QImage();
    update();
}

void ApplicationBrandingLogoTile::showUrl(const QString &url) {
    QUrl target(url.trimmed());
    // The added slash keeps the last part of the base path: with base path /api, "logo.png"
    // resolves to /api/logo.png, and without the slash it would replace "api". An address that
    // starts with "/" still replaces the whole path.
    if (target.isRelative()) target = QUrl(AppConfig::current().baseUrl() + QLatin1Char('/')).resolved(target);
    // The same address is already shown (or on its way).
    if (target == url_ && (isLoading() || showsImage())) return;
    // After a failed load the tile is neither loading nor showing an image, so the same address
    // gets here and is tried again.
    cancelDownload();
    url_ = target;
    image_ = QImage();
    update();
    // Other schemes are not fetched. The signal is still emitted, before showUrl() returns, so a
    // listener is not left waiting.
    if (!target.isValid() || (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https"))) {
        emit loadFinished();
        return;
    }
    if (!network_) network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(20000);
    reply_ = network_->get(request);
    limitReplyBody(reply_, maxPictureBytes);
    connect(reply_, &QNetworkReply::finished, this, &ApplicationBrandingLogoTile::finishDownload);
}

void ApplicationBrandingLogoTile::finishDownload() {
    QNetworkReply *reply = reply_;
    reply_.clear();
    if (!reply) return;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply without an HTTP status reads as 0 and fails the range test. Undecodable data gives a
    // null image, hence the icon.
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300 && !replyBodyTooLarge(reply)) {
        image_ = QImage::fromData(reply->readAll());
    }
    update();
    emit loadFinished();
}

void ApplicationBrandingLogoTile::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const AppUiTheme ui = AppUiTheme::of(this);
    // The half-pixel inset puts the one-pixel border on pixel centres, which keeps its straight
    // edges sharp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, style_.radius, style_.radius);
    if (style_.fill) painter.fillPath(shape, style_.fill(ui));
    if (!image_.isNull()) {
        painter.save();
        painter.setClipPath(shape);
        // Fits the whole image without distortion: in an 84 pixel tile the box is 83 wide, so a
        // 200×100 image becomes 83×41.5 and is centred.
        const QSizeF fitted = QSizeF(image_.size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        painter.drawImage(target, image_);
        painter.restore();
    } else if (style_.icon) {
        const qreal x = (width() - style_.iconSize) / 2.0, y = (height() - style_.iconSize) / 2.0;
        MaterialIcon::paint(&painter, QRectF(x, y, style_.iconSize, style_.iconSize), defaultIcon, style_.icon(ui));
    }
    if (style_.border) {
        painter.setPen(QPen(style_.border(ui), 1));
        painter.drawPath(shape);
    }
}

} // namespace tovran
