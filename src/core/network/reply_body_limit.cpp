#include "core/network/reply_body_limit.h"

#include <QNetworkReply>

namespace tovran {

namespace {
constexpr const char *tooLargeProperty = "tovranBodyTooLarge";
constexpr const char *limitProperty = "tovranBodyLimit";
} // namespace

void limitReplyBody(QNetworkReply *reply, qint64 maxBytes) {
    reply->setProperty(limitProperty, maxBytes);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64 total) {
        if ((received <= maxBytes && total <= maxBytes) || replyBodyTooLarge(reply)) return;
        reply->setProperty(tooLargeProperty, true);
        reply->abort();
    });
}

bool replyBodyTooLarge(const QNetworkReply *reply) {
    if (reply->property(tooLargeProperty).toBool()) return true;
    // Progress reports are throttled: a fast server may deliver the whole body
    // before one arrives, so what is held is checked as well.
    const QVariant limit = reply->property(limitProperty);
    return limit.isValid() && reply->bytesAvailable() > limit.toLongLong();
}

} // namespace tovran
