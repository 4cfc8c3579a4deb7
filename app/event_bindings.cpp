/*
 * Holds the main window's event table: a fixed array of control, event and handler triples.
 * MainWindowBindings hands it out as a span over static storage, so the span stays valid for the
 * whole process.
 */
#include "app/event_bindings.h"

#include "app/extraction_run.h"
#include "app/keyword_export.h"
#include "app/link_buttons.h"
#include "app/program_start.h"

namespace {

// Two entries bind the main window's created and about-to-be-destroyed events. The other five bind
// the clicks of the extract, export, contact, forum and home page buttons.
const EventBinding kBindings[] = {
    {Control::kMainWindow, HostEvent::kCreated, OnMainWindowCreated},
    {Control::kMainWindow, HostEvent::kDestroying, OnMainWindowDestroying},
    {Control::kExtractButton, HostEvent::kClicked, OnExtractClicked},
    {Control::kExportButton, HostEvent::kClicked, OnExportClicked},
    {Control::kContactButton, HostEvent::kClicked, OnContactClicked},
    {Control::kForumButton, HostEvent::kClicked, OnForumClicked},
    {Control::kHomePageButton, HostEvent::kClicked, OnHomePageClicked},
};

}  // namespace

std::span<const EventBinding> MainWindowBindings() { return kBindings; }
