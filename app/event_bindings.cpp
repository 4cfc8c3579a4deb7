#include "app/event_bindings.h"

#include "app/extraction_run.h"
#include "app/keyword_export.h"
#include "app/link_buttons.h"
#include "app/program_start.h"

namespace {

const EventBinding kBindings[] = {
    {Control::MainWindow, HostEvent::Created, OnMainWindowCreated},
    {Control::MainWindow, HostEvent::Destroying, OnMainWindowDestroying},
    {Control::ExtractButton, HostEvent::Clicked, OnExtractClicked},
    {Control::ExportButton, HostEvent::Clicked, OnExportClicked},
    {Control::ContactButton, HostEvent::Clicked, OnContactClicked},
    {Control::ForumButton, HostEvent::Clicked, OnForumClicked},
    {Control::HomePageButton, HostEvent::Clicked, OnHomePageClicked},
};

}  // namespace

std::span<const EventBinding> MainWindowBindings() { return kBindings; }
