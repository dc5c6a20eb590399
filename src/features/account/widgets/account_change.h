#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>

class QWidget;

namespace tovran {

class AuthController;

// Sends one change of the signed-in account through the session controller
// of `page` and tells the outcome there: `successText` in green, or the
// controller's failure sentence (`failureFallback` when it has none). True
// when the change went through and the page is still there.
QCoro::Task<bool> sendAccountChange(QWidget *page, std::function<QCoro::Task<bool>(AuthController *)> send,
                                    QString successText, QString failureFallback);

} // namespace tovran
