#pragma once

#include "features/operations_center/models/operations_center_detached_widget_request.h"

#include <QString>

#include <optional>

namespace tovran {

// What a window of this program was started for, as carried by its launch
// argument text.
class OperationsCenterWindowLaunchArguments {
public:
    static inline const QString detachedWidgetKind = QStringLiteral("operations_center_detached_widget");
    static inline const QString smokeKind = QStringLiteral("operations_center_smoke");

    OperationsCenterWindowLaunchArguments(QString kind, std::optional<QString> sourceWindowId,
                                          std::optional<OperationsCenterDetachedWidgetRequest> payload);

    static OperationsCenterWindowLaunchArguments detachedWidget(OperationsCenterDetachedWidgetRequest request,
                                                                std::optional<QString> sourceWindowId);

    // Never fails: anything unreadable gives none, and a detached-tile kind
    // whose payload cannot be read gives arguments without a payload.
    static std::optional<OperationsCenterWindowLaunchArguments> tryDecode(const QString &text);
    QString encode() const;

    const QString &kind() const { return kind_; }
    const std::optional<QString> &sourceWindowId() const { return sourceWindowId_; }
    const std::optional<OperationsCenterDetachedWidgetRequest> &payload() const { return payload_; }

    bool isDetachedWidgetWindow() const { return kind_ == detachedWidgetKind; }
    bool isSmokeWindow() const { return kind_ == smokeKind; }

private:
    QString kind_;
    std::optional<QString> sourceWindowId_;
    std::optional<OperationsCenterDetachedWidgetRequest> payload_;
};

} // namespace tovran
