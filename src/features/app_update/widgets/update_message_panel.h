#pragma once

#include <QLabel>

namespace tovran {

// A full-width block in the theme's error colours holding one failure text.
class UpdateMessagePanel : public QLabel {
    Q_OBJECT
public:
    explicit UpdateMessagePanel(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyColors();
};

} // namespace tovran
