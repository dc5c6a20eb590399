#pragma once

#include <QList>
#include <QString>

namespace tovran {

// How many hours back a trend tile looks.
enum class OperationsCenterTrendWindow { oneHour, threeHours, sixHours, twelveHours, twentyFourHours };

const QList<OperationsCenterTrendWindow> &operationsCenterTrendWindows();

// The wire text of the window: "1h", "3h", "6h", "12h" or "24h".
QString operationsCenterTrendWindowApiValue(OperationsCenterTrendWindow window);

// The window of a text in any case and with blanks around it; a format
// failure naming the text as given otherwise.
OperationsCenterTrendWindow operationsCenterTrendWindowFromApiValue(const QString &text);

} // namespace tovran
