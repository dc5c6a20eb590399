#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace tovran::test {

// A widget's class, name and nearest named ancestor, for failure messages.
QString describeWidget(const QWidget *widget);

// The shown controls and texts under `root` that the user cannot reach:
// cut off by an ancestor below `top`, in a scroll area whose bars do not
// reach them, or squeezed by their layout below the least they need (or to
// nothing). One line for a part, not one for each of its children.
QStringList widgetsOutOfReach(QWidget *root, QWidget *top);

} // namespace tovran::test
