#include "studio/StudioView.h"

namespace kiv::studio
{
StudioView::StudioView(song::Bank& songs, const song::Catalogue& patterns) : bank(songs), catalogue(patterns) { }

StudioView::~StudioView() = default;

void StudioView::sync() { repaint(); }
void StudioView::showStrips() { }
void StudioView::setRecordEventsEnabled(bool) { }
void StudioView::setRecordEventsState(bool) { }
void StudioView::setWriteSongEnabled(bool) { }

int StudioView::getNumRows() { return static_cast<int>(bank.edit.events.size()); }
void StudioView::paintListBoxItem(int, juce::Graphics&, int, int, bool) { }
void StudioView::selectedRowsChanged(int) { }

void StudioView::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xff17222a)); }
void StudioView::resized() { }
} // namespace kiv::studio
