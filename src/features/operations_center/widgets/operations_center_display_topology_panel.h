#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace tovran {

class OperationsCenterDisplayTopologyController;
class ToneLabel;

// What the desktop reports about its displays, for checking a multi-display
// set-up by eye: one card per display with its sizes, origin, scale and ID.
class OperationsCenterDisplayTopologyPanel : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `controller` when one is given (tests); otherwise
    // makes its own. Either way it is started at once.
    explicit OperationsCenterDisplayTopologyPanel(QWidget *parent = nullptr,
                                                  OperationsCenterDisplayTopologyController *controller = nullptr);
    ~OperationsCenterDisplayTopologyPanel() override;

    OperationsCenterDisplayTopologyController *controller() const { return controller_; }
    // The texts shown now, top to bottom, without the cards'.
    QStringList lines() const;
    // Each card's texts, top to bottom.
    QList<QStringList> cards() const;
    bool showsRefreshButton() const;

private:
    void render();

    OperationsCenterDisplayTopologyController *controller_;
    QWidget *spinner_;
    QWidget *refresh_;
    QVBoxLayout *body_;
    QWidget *content_ = nullptr;
    QList<ToneLabel *> lines_;
    QList<QStringList> cards_;
};

} // namespace tovran
