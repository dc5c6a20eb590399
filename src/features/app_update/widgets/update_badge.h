#pragma once

#include <QWidget>

namespace tovran {

// The round badge with the system-update icon, in the primary container colours.
class UpdateBadge : public QWidget {
    Q_OBJECT
public:
    explicit UpdateBadge(int diameter, int iconSize, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int iconSize_;
};

} // namespace tovran
