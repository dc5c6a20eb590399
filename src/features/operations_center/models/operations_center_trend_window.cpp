/*
 * Converts trend windows to and from their wire text. Reading searches the window list and
 * compares each window's written form, so the switch is the one place that holds the texts.
 */
#include "features/operations_center/models/operations_center_trend_window.h"

#include "features/operations_center/models/operations_center_exception.h"

namespace tovran {

// Reading knows only the windows listed here: one added to the enum and the switch but not to this
// list could be written and then not read back.
const QList<OperationsCenterTrendWindow> &operationsCenterTrendWindows() {
    static const QList<OperationsCenterTrendWindow> windows{
        OperationsCenterTrendWindow::oneHour, OperationsCenterTrendWindow::threeHours,
        OperationsCenterTrendWindow::sixHours, OperationsCenterTrendWindow::twelveHours,
        OperationsCenterTrendWindow::twentyFourHours};
    return windows;
}

QString operationsCenterTrendWindowApiValue(OperationsCenterTrendWindow window) {
    switch (window) {
    case OperationsCenterTrendWindow::oneHour: return QStringLiteral("1h");
    case OperationsCenterTrendWindow::threeHours: return QStringLiteral("3h");
    case OperationsCenterTrendWindow::sixHours: return QStringLiteral("6h");
    case OperationsCenterTrendWindow::twelveHours: return QStringLiteral("12h");
    case OperationsCenterTrendWindow::twentyFourHours: return QStringLiteral("24h");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("6h");
}

OperationsCenterTrendWindow operationsCenterTrendWindowFromApiValue(const QString &text) {
    const QString wanted = text.trimmed().toLower();
    for (const auto window : operationsCenterTrendWindows()) {
        if (operationsCenterTrendWindowApiValue(window) == wanted) return window;
    }
    throw OperationsCenterFormatException(QStringLiteral("Unsupported Operations Center trend window: ") + text);
}

} // namespace tovran
