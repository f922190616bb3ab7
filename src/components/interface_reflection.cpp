/*
 * Registers the menu and card components with RTTR, together with the element types of their
 * lists, so reflection can descend from a button to its textures and from a deck to its slots.
 * Card textures are plain strings and need no registration of their own. The card and deck lists
 * are arrays of three, so their size is fixed, unlike the button's texture vector.
 */
#include "components/interface.h"

#include <rttr/registration>

// PreviousButtonState is not registered, so a button created through reflection keeps its default
// of 1, whatever Button State is then set to.
RTTR_REGISTRATION
{
    using rttr::registration;
    const auto as_value = rttr::policy::ctor::as_object;
    const auto by_reference = rttr::policy::prop::as_reference_wrapper;

    registration::class_<button>("Button")
        .constructor<>()(as_value)
        .property("Button Textures", &button::ButtonTextures)
        .property("Button State", &button::ButtonState)
        .property("Layer Grouping", &button::LayerGrouping)(by_reference)
        .property("Script Guid", &button::ScriptGuid)
        .property("Active Status", &button::ActiveStatus)(by_reference)
        .property("Button Index", &button::ButtonIndex)(by_reference);

    registration::class_<button::ButtonTexture>("ButtonTextures")
        .constructor<>()(as_value)
        .property("ID", &button::ButtonTexture::ID);

    registration::class_<card>("Card")
        .constructor<>()(as_value)
        .property("Card Textures", &card::CardTextures)
        .property("Original Position", &card::OriginalPosition)
        .property("Script Guid", &card::ScriptGuid)
        .property("Unit GID", &card::UnitGID)(by_reference)
        .property("Card State", &card::CardState)
        .property("Position Index", &card::PositionIndex)(by_reference);

    registration::class_<CardDetails>("CardDetails")
        .constructor<>()(as_value)
        .property("Card GID", &CardDetails::CardGID)
        .property("Count", &CardDetails::Count);

    registration::class_<deck>("Deck")
        .constructor<>()(as_value)
        .property("Deck Details", &deck::DeckDetails)
        .property("Deck Pos", &deck::DeckPos);
}
