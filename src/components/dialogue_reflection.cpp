#include "components/dialogue.h"

#include <rttr/registration>

// transition::TransitionState gets no value names: files store the state as its number.
RTTR_REGISTRATION
{
    using rttr::registration;
    const auto as_value = rttr::policy::ctor::as_object;
    const auto by_reference = rttr::policy::prop::as_reference_wrapper;

    registration::class_<cinematic>("Cinematic")
        .constructor<>()(as_value)
        .property("Cinematic Infos", &cinematic::CinematicInfos)
        .property("Index", &cinematic::Index)
        .property("On Hold", &cinematic::OnHold)
        .property("Timer", &cinematic::Timer);

    // Stored files list the hold time first.
    registration::class_<cinematic::CinematicInfo>("CinematicInfo")
        .constructor<>()(as_value)
        .property("Hold Time", &cinematic::CinematicInfo::HoldTime)
        .property("Move Speed", &cinematic::CinematicInfo::MoveSpeed);

    registration::class_<dialogue_text>("DialogueText")
        .constructor<>()(as_value)
        .property("Text Speed", &dialogue_text::TextSpeed)(by_reference)
        .property("Elapsed Time", &dialogue_text::ElapsedTime)
        .property("Hold Time", &dialogue_text::HoldTime)(by_reference)
        .property("On Hold", &dialogue_text::OnHold)
        .property("Dialogue Name", &dialogue_text::DialogueName)(by_reference)
        .property("Initial Scale", &dialogue_text::InitialScale)(by_reference)
        .property("Current Index", &dialogue_text::CurrentIndex)
        .property("State", &dialogue_text::State)(by_reference);

    registration::class_<dialogue_collider>("DialogueCollider")
        .constructor<>()(as_value)
        .property("Dialogue Name", &dialogue_collider::DialogueName)(by_reference);

    registration::class_<transition>("Transition")
        .constructor<>()(as_value)
        .property("State", &transition::State);
}
