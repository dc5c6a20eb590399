// What the test programs share: the widget set and the test framework.
#pragma once

#include "widgets.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
