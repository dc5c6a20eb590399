#pragma once

#include "shared/widgets/form_widgets.h"

#include <QObject>

#include <memory>

namespace tovran {

class AuthMapBackgroundShell;

// What every sign-in screen stands in: the city map behind, the context panel
// beside the form while there is room for both (the form alone otherwise), and
// the form's entrance the first time the screen shows.
class AuthScreenFrame : public QObject {
    Q_OBJECT
public:
    // Whether the context panel fits beside the form in the width available.
    using ShowsContext = bool (*)(int availableWidth);

    AuthScreenFrame(QWidget *screen, QWidget *context, QWidget *form, ContextColumns::Sizes sizes,
                    ShowsContext showsContext, int entranceMs);
    ~AuthScreenFrame() override;

    bool isContextPanelShown() const { return columns_->isTwoColumns(); }
    // Runs the entrance once, on the screen's first show.
    void startEntrance() { entrance_->startOnce(); }

private:
    void applyLayout(int availableWidth);

    QWidget *content_;
    AuthMapBackgroundShell *shell_;
    std::unique_ptr<ContextColumns> columns_;
    ShowsContext showsContext_;
    FormEntrance *entrance_;
};

} // namespace tovran
