#pragma once

#include <QScrollArea>

namespace tovran {

class SideScrollEdge;

// A single row of controls wider than its room, scrolled sideways without a
// scroll bar. The cut side shows a fade with a chevron (pressing it scrolls
// that way), the wheel scrolls the row, and a control that takes keyboard
// focus is brought fully into view, clear of the fades.
class SideScrollRow : public QScrollArea {
    Q_OBJECT
public:
    explicit SideScrollRow(QWidget *content, QWidget *parent = nullptr);

    static constexpr int edgeWidth = 30;

    // Whether more of the row lies beyond the left or the right edge.
    bool hasMoreBefore() const;
    bool hasMoreAfter() const;
    QWidget *beforeEdge() const;
    QWidget *afterEdge() const;

    // The chevrons stand beside the row, in room of their own, instead of
    // fading its ends: for rows of cards that a chevron would cover.
    void setEdgesBeside(bool beside);
    bool edgesBeside() const { return beside_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateRoom();
    void updateEdges();
    void keepInView(QWidget *focused);

    SideScrollEdge *before_;
    SideScrollEdge *after_;
    bool beside_ = false;
};

} // namespace tovran
