#pragma once

#include "core/json/json.h"

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace tovran {

// A display record that cannot be read.
class WindowsDisplayFormatException : public std::runtime_error {
public:
    explicit WindowsDisplayFormatException(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

// One display in logical pixels, as it travels inside a further window's
// launch argument.
class WindowsDisplayInfo {
public:
    // The largest coordinate or size a record may hold, in either direction:
    // the largest extent Qt gives a window (QWIDGETSIZE_MAX).
    static constexpr double largestExtent = 16777215;

    WindowsDisplayInfo(QString id, std::optional<QString> name, double width, double height, double workAreaX,
                       double workAreaY, double workAreaWidth, double workAreaHeight,
                       std::optional<double> scaleFactor, bool isPrimary);

    static WindowsDisplayInfo fromJson(const Json &object);
    Json toJson() const;

    // Listing order: the primary display first, then by work-area left,
    // work-area top and id.
    static QList<WindowsDisplayInfo> sortedForListing(QList<WindowsDisplayInfo> displays);

    const QString &id() const { return id_; }
    const std::optional<QString> &name() const { return name_; }
    // The trimmed name, or "Windows Display" when there is none.
    QString effectiveName() const;
    double width() const { return width_; }
    double height() const { return height_; }
    double workAreaX() const { return workAreaX_; }
    double workAreaY() const { return workAreaY_; }
    double workAreaWidth() const { return workAreaWidth_; }
    double workAreaHeight() const { return workAreaHeight_; }
    const std::optional<double> &scaleFactor() const { return scaleFactor_; }
    bool isPrimary() const { return isPrimary_; }

    bool operator==(const WindowsDisplayInfo &) const = default;

private:
    QString id_;
    std::optional<QString> name_;
    double width_;
    double height_;
    double workAreaX_;
    double workAreaY_;
    double workAreaWidth_;
    double workAreaHeight_;
    std::optional<double> scaleFactor_;
    bool isPrimary_;
};

} // namespace tovran
