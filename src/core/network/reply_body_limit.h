#pragma once

#include <QtGlobal>

class QNetworkReply;

namespace tovran {

// Aborts a reply once its body, announced or arriving, passes maxBytes: a
// server could otherwise fill memory before the body is ever read.
void limitReplyBody(QNetworkReply *reply, qint64 maxBytes);
// Whether limitReplyBody aborted the reply.
bool replyBodyTooLarge(const QNetworkReply *reply);

// Logos and similar pictures named by the backend are far smaller than this.
constexpr qint64 maxPictureBytes = 4LL * 1024 * 1024;

} // namespace tovran
