#pragma once

#include "features/operations_center/models/operations_center_layout_item.h"
#include "features/operations_center/models/operations_center_widget_type.h"

#include <QList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tovran {

// The panel left of the workspace: the eight kinds of monitoring object to
// add, and the draft's Unplaced Objects to restore or remove. Expanded it
// shows texts, collapsed only icons.
class OperationsCenterWidgetLibrary : public QWidget {
    Q_OBJECT
public:
    static constexpr int expandedWidth = 260;
    static constexpr int collapsedWidth = 56;

    struct Inputs {
        bool collapsed = false;
        std::function<void()> toggle;
        std::function<void(OperationsCenterWidgetType)> add;
        QList<OperationsCenterLayoutItem> held;
        bool editMode = false;
        std::function<void(const QString &id)> restore;
        std::function<void(const QString &id)> remove;
    };

    explicit OperationsCenterWidgetLibrary(QWidget *parent = nullptr);

    void setInputs(Inputs inputs);
    const Inputs &inputs() const { return inputs_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildFrame();
    void rebuildEntries();
    void rebuildUnplaced();

    Inputs inputs_;
    bool built_ = false;
    QVBoxLayout *column_;
    QWidget *entries_ = nullptr;
    QWidget *unplaced_ = nullptr;
    QVBoxLayout *unplacedHost_ = nullptr;
};

} // namespace tovran
