/*
 * Fills one stage row: SetTitle writes the text, and Complite swaps two markers by switching the
 * scene objects that own them off and on. The references are the fields registered in Reflect, and
 * an empty one turns the call into a no-op.
 */
#include "game/missions/ui/SubmissionViewItem.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void SubmissionViewItem::Reflect(fps::TypeBuilder<SubmissionViewItem>& b) {
    b.Field("_title", &SubmissionViewItem::_title)
        .Field("_notCompliteMarker", &SubmissionViewItem::_notCompliteMarker)
        .Field("_compliteMarker", &SubmissionViewItem::_compliteMarker)
        .Operation("Complite", &SubmissionViewItem::Complite);
}

void SubmissionViewItem::Complite() {
    fps::Image* notDone = _notCompliteMarker.Get();
    fps::Image* done = _compliteMarker.Get();
    if (!notDone || !done) return;
    notDone->Owner().SetActive(false);
    done->Owner().SetActive(true);
}

void SubmissionViewItem::SetTitle(std::string title) {
    if (fps::Text* t = _title.Get()) t->SetText(std::move(title));
}
