#pragma once

class QWidget;

namespace tovran {

class CitizenHomeController;

// The Map tab's page, given the shell's shared forecast state. The shell
// calls this once and keeps the page for as long as it lives.
QWidget *createCitizenMapPage(CitizenHomeController *weatherController, QWidget *parent = nullptr);

} // namespace tovran
