/*
 * Answers the calls that scripts make on an entity's components, nearly all in one line through
 * the templates of accessors.h. A script gets a component's address from GetAddress and hands it
 * back to getters and setters, which pass it through ComponentAt before they touch a field. Calls
 * that take the entity instead find the component anew. When the component is not there, field
 * getters answer zero or null and setters do nothing. The few calls written out by hand change two
 * fields together, compute from a field or search an entity's children.
 */
#include "scripting/component_calls.h"

#include "components/component_list.h"
#include "scripting/accessors.h"

using namespace corvane::mono::access;
using corvane::mono::ComponentAt;
using corvane::mono::ComponentOf;

// The pointer leads to the component itself and not to a copy, so a setter that uses it changes
// what the engine sees. Its type is lost on the way to the script: it has to come back to calls of
// the same class, because those look it up as that component type.
void* MONO_AABB::GetAddress(u32 entity) { return Address<aabb>(entity); }
bool MONO_AABB::GetCollided(void* address) { return Get<&aabb::IsCollide>(address); }

void* MONO_ANIMATOR::GetAddress(u32 entity) { return Address<animator>(entity); }
MonoString* MONO_ANIMATOR::GetCurrentAnimationName(void* address) { return GetString<&animator::CurrentAnimation>(address); }
// Writes the name and nothing else: this call leaves CurrentTime, PlayOnce and FinishedAnimating
// as they were.
void MONO_ANIMATOR::SetCurrentAnimationName(void* address, MonoString* value) { SetString<&animator::CurrentAnimation>(address, value); }
f32 MONO_ANIMATOR::GetCurrentAnimationTime(void* address) { return Get<&animator::CurrentTime>(address); }
// The time is stored as given; it is not compared here with the length of the current animation.
void MONO_ANIMATOR::SetCurrentAnimationTime(void* address, f32 value) { Set<&animator::CurrentTime>(address, value); }
bool MONO_ANIMATOR::GetPlayOnce(void* address) { return Get<&animator::PlayOnce>(address); }
void MONO_ANIMATOR::SetPlayOnce(void* address, bool value) { Set<&animator::PlayOnce>(address, value); }
// An address that is no longer valid also reads as false, so a script that waits for true on it
// would go on waiting. This file gives the flag no setter.
bool MONO_ANIMATOR::GetFinishedAnimating(void* address) { return Get<&animator::FinishedAnimating>(address); }
bool MONO_ANIMATOR::GetPauseAnimation(void* address) { return Get<&animator::PauseAnimation>(address); }
void MONO_ANIMATOR::SetPauseAnimation(void* address, bool value) { Set<&animator::PauseAnimation>(address, value); }
f32 MONO_ANIMATOR::GetPauseAtTime(void* address) { return Get<&animator::PauseAtTime>(address); }
// The time and the PauseAnimation flag are separate fields, and setting one does not change the
// other.
void MONO_ANIMATOR::SetPauseAtTime(void* address, f32 value) { Set<&animator::PauseAtTime>(address, value); }
bool MONO_ANIMATOR::GetReversed(void* address) { return Get<&animator::Reversed>(address); }
void MONO_ANIMATOR::SetReversed(void* address, bool value) { Set<&animator::Reversed>(address, value); }

void* MONO_BOUNDINGBOX::GetAddress(u32 entity) { return Address<boundingbox>(entity); }
// Takes the entity's index, not the address that GetAddress returned. The component is found again
// on each call, so the script has no pointer to keep up to date.
Vector3f MONO_BOUNDINGBOX::GetMin(u32 entity) { return GetOf<&boundingbox::MinPoint>(entity); }
void MONO_BOUNDINGBOX::SetMin(u32 entity, f32 x, f32 y, f32 z) { SetVectorOf<&boundingbox::MinPoint>(entity, x, y, z); }
Vector3f MONO_BOUNDINGBOX::GetMax(u32 entity) { return GetOf<&boundingbox::MaxPoint>(entity); }
void MONO_BOUNDINGBOX::SetMax(u32 entity, f32 x, f32 y, f32 z) { SetVectorOf<&boundingbox::MaxPoint>(entity, x, y, z); }
bool MONO_BOUNDINGBOX::GetCollided(u32 entity) { return GetOf<&boundingbox::IsCollide>(entity); }

void* MONO_TRANSFORM::GetAddress(u32 entity) { return Address<transform>(entity); }
Vector3f MONO_TRANSFORM::GetOffset(void* address) { return Get<&transform::Offset>(address); }
void MONO_TRANSFORM::SetOffset(void* address, f32 x, f32 y, f32 z) { SetVector<&transform::Offset>(address, x, y, z); }
// The vector comes back by value, so changing the script's copy does not move the entity; it has
// to be written back with SetPosition.
Vector3f MONO_TRANSFORM::GetPosition(void* address) { return Get<&transform::Position>(address); }
// All three axes are replaced at once. To raise an entity at (1, 2, 3) by 1 a script reads the
// position and writes (1, 3, 3). Offset is a field of its own and keeps its value.
void MONO_TRANSFORM::SetPosition(void* address, f32 x, f32 y, f32 z) { SetVector<&transform::Position>(address, x, y, z); }

void* MONO_MESH::GetAddress(u32 entity) { return Address<mesh>(entity); }
MonoString* MONO_MESH::GetModel(void* address) { return GetString<&mesh::Model>(address); }
MonoString* MONO_MESH::GetTexture(void* address) { return GetString<&mesh::Texture>(address); }
// A 0 can be a stored bias or the answer for an address that is not valid; the script cannot tell
// them apart from this call.
i32 MONO_MESH::GetBias(void* address) { return Get<&mesh::ShadowBias>(address); }
bool MONO_MESH::GetActive(void* address) { return Get<&mesh::Active>(address); }
// Stores the text and does no more: nothing is loaded or looked up during the call, so a name that
// fits no model is not reported to the script here.
void MONO_MESH::SetModel(void* address, MonoString* value) { SetString<&mesh::Model>(address, value); }
void MONO_MESH::SetTexture(void* address, MonoString* value) { SetString<&mesh::Texture>(address, value); }
void MONO_MESH::SetBias(void* address, i32 value) { Set<&mesh::ShadowBias>(address, value); }
void MONO_MESH::SetActive(void* address, bool value) { Set<&mesh::Active>(address, value); }

void* MONO_NAME::GetAddress(u32 entity) { return Address<name>(entity); }
MonoString* MONO_NAME::GetName(void* address) { return GetString<&name::Name>(address); }
// MONO_PARENT::GetChildIDOfName reads this field at the time of its search, so a renamed child is
// found under its new name from the next call on.
void MONO_NAME::SetName(void* address, MonoString* value) { SetString<&name::Name>(address, value); }

void* MONO_OFFSET::GetAddress(u32 entity) { return Address<offset>(entity); }
Vector3f MONO_OFFSET::GetPosOffset(void* address) { return Get<&offset::PositionOffset>(address); }
void MONO_OFFSET::SetPosOffset(void* address, f32 x, f32 y, f32 z) { SetVector<&offset::PositionOffset>(address, x, y, z); }
Vector3f MONO_OFFSET::GetRotOffset(void* address) { return Get<&offset::RotationOffset>(address); }
void MONO_OFFSET::SetRotOffset(void* address, f32 x, f32 y, f32 z) { SetVector<&offset::RotationOffset>(address, x, y, z); }
Vector3f MONO_OFFSET::GetScaleOffset(void* address) { return Get<&offset::ScaleOffset>(address); }
void MONO_OFFSET::SetScaleOffset(void* address, f32 x, f32 y, f32 z) { SetVector<&offset::ScaleOffset>(address, x, y, z); }

void* MONO_ROTATION::GetAddress(u32 entity) { return Address<rotation>(entity); }
Vector3f MONO_ROTATION::GetValue(void* address) { return Get<&rotation::Rotation>(address); }
// The three values go in unchanged, with no wrapping and no change of unit: 370 stays 370 and does
// not become 10.
void MONO_ROTATION::SetValue(void* address, f32 x, f32 y, f32 z) { SetVector<&rotation::Rotation>(address, x, y, z); }

void* MONO_SCALE::GetAddress(u32 entity) { return Address<scale>(entity); }
// An address that is not valid gives (0, 0, 0) and not the neutral (1, 1, 1), so a script that
// multiplies by the result gets zero.
Vector3f MONO_SCALE::GetValue(void* address) { return Get<&scale::Scale>(address); }
void MONO_SCALE::SetValue(void* address, f32 x, f32 y, f32 z) { SetVector<&scale::Scale>(address, x, y, z); }

void* MONO_COLLISIONLAYER::GetAddress(u32 entity) { return Address<collidable>(entity); }
u8 MONO_COLLISIONLAYER::GetCollisionLayer(void* address) { return Get<&collidable::CollisionLayer>(address); }
// Written out because two fields have to change together: the layer the entity is on and its bit
// in CollidableLayers, where Set would write only one. An entity with bit 2 set that moves to
// layer 5 ends with CollisionLayer 5 and bits 2 and 5 set.
void MONO_COLLISIONLAYER::SetCollisionLayer(void* address, u32 layer)
{
    // One lookup serves both fields, so either both are written or neither is.
    collidable* component = ComponentAt<collidable>(address);
    if (!component) return;
    // Earlier layers stay among the collidable ones: a script that moves an entity from one
    // layer to another keeps it colliding with both.
    const u8 low = static_cast<u8>(layer);
    // Both writes use the narrowed number so that the layer and its bit agree: a script's 259
    // becomes 3 in each.
    component->CollisionLayer = low;
    component->CollidableLayers.SetBit(low);
}

void* MONO_PATHFOLLOWER::GetAddress(u32 entity) { return Address<path_follower>(entity); }
i32 MONO_PATHFOLLOWER::GetPathID(void* address) { return Get<&path_follower::PathID>(address); }
f32 MONO_PATHFOLLOWER::GetDistance(void* address) { return Get<&path_follower::Distance>(address); }
f32 MONO_PATHFOLLOWER::GetTravelSpeed(void* address) { return Get<&path_follower::TravelSpeed>(address); }
bool MONO_PATHFOLLOWER::GetBackAndForth(void* address) { return Get<&path_follower::BackAndForth>(address); }
bool MONO_PATHFOLLOWER::GetReversed(void* address) { return Get<&path_follower::Reversed>(address); }
bool MONO_PATHFOLLOWER::GetPauseTravel(void* address) { return Get<&path_follower::PauseTravel>(address); }
// Changes the path alone. Distance, TravelSpeed and Reversed keep their values, and a script that
// wants others for the new path sets them with their own calls.
void MONO_PATHFOLLOWER::SetPathID(void* address, i32 value) { Set<&path_follower::PathID>(address, value); }
void MONO_PATHFOLLOWER::SetDistance(void* address, f32 value) { Set<&path_follower::Distance>(address, value); }
void MONO_PATHFOLLOWER::SetTravelSpeed(void* address, f32 value) { Set<&path_follower::TravelSpeed>(address, value); }
void MONO_PATHFOLLOWER::SetBackAndForth(void* address, bool value) { Set<&path_follower::BackAndForth>(address, value); }
void MONO_PATHFOLLOWER::SetReversed(void* address, bool value) { Set<&path_follower::Reversed>(address, value); }
void MONO_PATHFOLLOWER::SetPauseTravel(void* address, bool value) { Set<&path_follower::PauseTravel>(address, value); }

void* MONO_MASS::GetAddress(u32 entity) { return Address<mass>(entity); }
f32 MONO_MASS::GetMass(void* address) { return Get<&mass::Mass>(address); }
f32 MONO_MASS::GetInvMass(void* address) { return Get<&mass::InvMass>(address); }
// Mass and InvMass are stored apart and neither setter works out the other, so a script that
// changes one has to write the other itself if the two are to match.
void MONO_MASS::SetMass(void* address, f32 value) { Set<&mass::Mass>(address, value); }
void MONO_MASS::SetInvMass(void* address, f32 value) { Set<&mass::InvMass>(address, value); }

void* MONO_RIGIDBODY::GetAddress(u32 entity) { return Address<rigidbody>(entity); }
Vector3f MONO_RIGIDBODY::GetAccel(void* address) { return Get<&rigidbody::Acceleration>(address); }
Vector3f MONO_RIGIDBODY::GetVelocity(void* address) { return Get<&rigidbody::Velocity>(address); }
void MONO_RIGIDBODY::SetAccel(void* address, f32 x, f32 y, f32 z) { SetVector<&rigidbody::Acceleration>(address, x, y, z); }
// Replaces the velocity instead of adding to it; to speed an entity up, a script reads the old
// value and writes the sum.
void MONO_RIGIDBODY::SetVelocity(void* address, f32 x, f32 y, f32 z) { SetVector<&rigidbody::Velocity>(address, x, y, z); }
// Gives the squared length and so spares the square root: a velocity of (3, 4, 0) answers 25, not
// 5. A script has to compare it with a squared limit, such as 100 for a speed of 10.
f32 MONO_RIGIDBODY::VelocityMagnitudeSquared(void* address)
{
    // Read once, so the three parts come from the same lookup. An address that is not valid gives
    // a zero vector and the result is 0, as for a body at rest.
    const Vector3f v = Get<&rigidbody::Velocity>(address);
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

void* MONO_RIGIDFORCE::GetAddress(u32 entity) { return Address<rigidforce>(entity); }
f32 MONO_RIGIDFORCE::GetStaticFriction(void* address) { return Get<&rigidforce::StaticFriction>(address); }
void MONO_RIGIDFORCE::SetStaticFriction(void* address, f32 value) { Set<&rigidforce::StaticFriction>(address, value); }
f32 MONO_RIGIDFORCE::GetDynamicFriction(void* address) { return Get<&rigidforce::DynamicFriction>(address); }
void MONO_RIGIDFORCE::SetDynamicFriction(void* address, f32 value) { Set<&rigidforce::DynamicFriction>(address, value); }
Vector3f MONO_RIGIDFORCE::GetForces(void* address) { return Get<&rigidforce::Force>(address); }
// Overwrites the stored force: two calls in a row with x = 1 and x = 2 leave 2, not 3.
void MONO_RIGIDFORCE::SetForces(void* address, f32 x, f32 y, f32 z) { SetVector<&rigidforce::Force>(address, x, y, z); }
// The names differ on the two sides: what scripts call momentum is the field Moment, for this
// getter and the setter below.
Vector3f MONO_RIGIDFORCE::GetMomentum(void* address) { return Get<&rigidforce::Moment>(address); }
void MONO_RIGIDFORCE::SetMomentum(void* address, f32 x, f32 y, f32 z) { SetVector<&rigidforce::Moment>(address, x, y, z); }
f32 MONO_RIGIDFORCE::GetRestitution(void* address) { return Get<&rigidforce::Restitution>(address); }
void MONO_RIGIDFORCE::SetRestitution(void* address, f32 value) { Set<&rigidforce::Restitution>(address, value); }
bool MONO_RIGIDFORCE::GetGravityAffected(void* address) { return Get<&rigidforce::GravityAffected>(address); }
void MONO_RIGIDFORCE::SetGravityAffected(void* address, bool value) { Set<&rigidforce::GravityAffected>(address, value); }
bool MONO_RIGIDFORCE::GetCollisionAffected(void* address) { return Get<&rigidforce::CollisionAffected>(address); }
void MONO_RIGIDFORCE::SetCollisionAffected(void* address, bool value) { Set<&rigidforce::CollisionAffected>(address, value); }
// GravityActive is not the flag that SetGravityAffected writes. Scripts can read it here, but this
// file gives it no setter.
bool MONO_RIGIDFORCE::GetGravityActive(void* address) { return Get<&rigidforce::GravityActive>(address); }

void* MONO_SPHERE::GetAddress(u32 entity) { return Address<sphere>(entity); }
f32 MONO_SPHERE::GetRadius(void* address) { return Get<&sphere::Radius>(address); }
void MONO_SPHERE::SetRadius(void* address, f32 value) { Set<&sphere::Radius>(address, value); }
bool MONO_SPHERE::GetCollided(void* address) { return Get<&sphere::IsCollide>(address); }

void* MONO_SOUND::GetAddress(u32 entity) { return Address<sound>(entity); }
// The sound ID that scripts see is the component's Path, a text. The numeric event id is reached
// through the play tag calls below.
MonoString* MONO_SOUND::GetSoundID(void* address) { return GetString<&sound::Path>(address); }
void MONO_SOUND::SetSoundID(void* address, MonoString* value) { SetString<&sound::Path>(address, value); }
// The field holds 64 bits and the script gets the low 32, so an id of 0x100000005 would read as 5.
u32 MONO_SOUND::GetSoundPlayTag(void* address) { return static_cast<u32>(Get<&sound::SoundEventID>(address)); }
// Widens with zeros, just as MONO_APPLICATION::StopTaggedSoundComp does with the id it is given,
// so the same 32-bit number names the same event in both. The upper half of the old id is not
// kept.
void MONO_SOUND::SetSoundPlayTag(void* address, u32 value) { Set<&sound::SoundEventID>(address, u64{value}); }
bool MONO_SOUND::GetIs3DSound(void* address) { return Get<&sound::Is3DSound>(address); }
void MONO_SOUND::SetIs3DSound(void* address, bool value) { Set<&sound::Is3DSound>(address, value); }
bool MONO_SOUND::GetIsTriggerable(void* address) { return Get<&sound::Triggerable>(address); }
void MONO_SOUND::SetIsTriggerable(void* address, bool value) { Set<&sound::Triggerable>(address, value); }
bool MONO_SOUND::GetTrigger(void* address) { return Get<&sound::Trigger>(address); }
// Sets the flag and returns; no sound is started within this call.
void MONO_SOUND::SetTrigger(void* address, bool value) { Set<&sound::Trigger>(address, value); }

void* MONO_TEXT::GetAddress(u32 entity) { return Address<text>(entity); }
MonoString* MONO_TEXT::GetFont(void* address) { return GetString<&text::Font>(address); }
void MONO_TEXT::SetFont(void* address, MonoString* value) { SetString<&text::Font>(address, value); }
MonoString* MONO_TEXT::GetText(void* address) { return GetString<&text::Text>(address); }
void MONO_TEXT::SetText(void* address, MonoString* value) { SetString<&text::Text>(address, value); }
Vector3f MONO_TEXT::GetColor(void* address) { return Get<&text::Color>(address); }
// The components are stored as given: nothing here scales between 0..255 and 0..1 or clamps them.
void MONO_TEXT::SetColor(void* address, f32 x, f32 y, f32 z) { SetVector<&text::Color>(address, x, y, z); }

void* MONO_CHILD::GetAddress(u32 entity) { return Address<child>(entity); }
// Goes by the entity's index. An entity without a child component answers 0, the field's zero, and
// not the -1 that GetChildIDOfName uses for nothing found, so a script cannot test for a missing
// parent in the same way.
i32 MONO_CHILD::GetParentID(u32 entity) { return static_cast<i32>(GetOf<&child::ParentGID>(entity)); }

void* MONO_PARENT::GetAddress(u32 entity) { return Address<parent>(entity); }
// Searches the direct children in the order of ChildrenGID and answers the global index of the
// first whose name matches. -1 stands for every failure: an address that is not valid, no
// children, or no child of that name.
i32 MONO_PARENT::GetChildIDOfName(void* address, MonoString* name_text)
{
    const parent* component = ComponentAt<parent>(address);
    if (!component) return -1;
    // Converted once before the loop, so that the comparisons work on native strings and the
    // managed text is not converted again for each child.
    const std::string wanted = corvane::mono::FromManaged(name_text);
    for (const u32 child_index : component->ChildrenGID)
    {
        // Children that are gone or have no name are passed over.
        const name* child_name = ComponentOf<name>(child_index);
        // The match is exact, including upper and lower case. When two children share a name, the
        // earlier one in the list is answered and the later one is not reached.
        if (child_name && child_name->Name == wanted) return static_cast<i32>(child_index);
    }
    return -1;
}

void* MONO_ELEVATOR::GetAddress(u32 entity) { return Address<elevator>(entity); }
// The elevator's fields are all reached by entity index here; the address from GetAddress is not
// an argument to any of these calls.
f32 MONO_ELEVATOR::GetStartTime(u32 entity) { return GetOf<&elevator::StartTime>(entity); }
f32 MONO_ELEVATOR::GetStopTime(u32 entity) { return GetOf<&elevator::StopTime>(entity); }
bool MONO_ELEVATOR::GetUnitUnder(u32 entity) { return GetOf<&elevator::UnitUnder>(entity); }
void MONO_ELEVATOR::SetStartTime(u32 entity, f32 value) { SetOf<&elevator::StartTime>(entity, value); }
void MONO_ELEVATOR::SetStopTime(u32 entity, f32 value) { SetOf<&elevator::StopTime>(entity, value); }
void MONO_ELEVATOR::SetUnitUnder(u32 entity, bool value) { SetOf<&elevator::UnitUnder>(entity, value); }

void* MONO_CAMERA::GetAddress(u32 entity) { return Address<camera>(entity); }
bool MONO_CAMERA::GetActive(void* address) { return Get<&camera::Active>(address); }
// Touches this one camera. A camera that was active before keeps its flag through this call, so a
// script that switches between two sets both.
void MONO_CAMERA::SetActive(void* address, bool value) { Set<&camera::Active>(address, value); }
Vector3f MONO_CAMERA::GetPos(void* address) { return Get<&camera::Eye>(address); }
// Writes the component's Eye and leaves its other fields alone. This is not the shared free_camera
// that the MONO_CAMERA_TOOLS calls move.
void MONO_CAMERA::SetPos(void* address, f32 x, f32 y, f32 z) { SetVector<&camera::Eye>(address, x, y, z); }

void* MONO_PUSHABLE::GetAddress(u32 entity) { return Address<pushable>(entity); }
i32 MONO_PUSHABLE::GetState(void* address) { return Get<&pushable::State>(address); }
void MONO_PUSHABLE::SetState(void* address, i32 value) { Set<&pushable::State>(address, value); }

void* MONO_PLAYERCONTROLLER::GetAddress(u32 entity) { return Address<player_controller>(entity); }
// As with the elevator, the calls on the player's fields take the entity's index and look the
// component up each time.
bool MONO_PLAYERCONTROLLER::GetFPSMode(u32 entity) { return GetOf<&player_controller::PlayerFPSStatus>(entity); }
void MONO_PLAYERCONTROLLER::SetFPSMode(u32 entity, bool value) { SetOf<&player_controller::PlayerFPSStatus>(entity, value); }
bool MONO_PLAYERCONTROLLER::GetGrowStatus(u32 entity) { return GetOf<&player_controller::PlayerGrowAvailable>(entity); }
void MONO_PLAYERCONTROLLER::SetGrowStatus(u32 entity, bool value) { SetOf<&player_controller::PlayerGrowAvailable>(entity, value); }
bool MONO_PLAYERCONTROLLER::GetShrinkStatus(u32 entity) { return GetOf<&player_controller::PlayerShrinkAvailable>(entity); }
void MONO_PLAYERCONTROLLER::SetShrinkStatus(u32 entity, bool value) { SetOf<&player_controller::PlayerShrinkAvailable>(entity, value); }
bool MONO_PLAYERCONTROLLER::GetFreezeStatus(u32 entity) { return GetOf<&player_controller::PlayerFreezeAvailable>(entity); }
void MONO_PLAYERCONTROLLER::SetFreezeStatus(u32 entity, bool value) { SetOf<&player_controller::PlayerFreezeAvailable>(entity, value); }
// An entity without a player_controller also answers 0, so a script that numbers its checkpoints
// from 0 cannot tell that case from the first one.
i32 MONO_PLAYERCONTROLLER::GetCheckpointID(u32 entity) { return GetOf<&player_controller::CheckpointID>(entity); }
void MONO_PLAYERCONTROLLER::SetCheckpointID(u32 entity, i32 value) { SetOf<&player_controller::CheckpointID>(entity, value); }

void* MONO_ABILITYCOLLECTIBLE::GetAddress(u32 entity) { return Address<ability_collectible>(entity); }
// These share their names with calls of MONO_PLAYERCONTROLLER but take an address and work on the
// collectible's own flags. Nothing is passed on to the player here: a script reads the flag from
// the collectible and sets the player's with a second call.
bool MONO_ABILITYCOLLECTIBLE::GetGrowStatus(void* address) { return Get<&ability_collectible::EnableGrowAbility>(address); }
bool MONO_ABILITYCOLLECTIBLE::GetShrinkStatus(void* address) { return Get<&ability_collectible::EnableShrinkAbility>(address); }
bool MONO_ABILITYCOLLECTIBLE::GetFreezeStatus(void* address) { return Get<&ability_collectible::EnableFreezeAbility>(address); }
void MONO_ABILITYCOLLECTIBLE::SetGrowStatus(void* address, bool value) { Set<&ability_collectible::EnableGrowAbility>(address, value); }
void MONO_ABILITYCOLLECTIBLE::SetShrinkStatus(void* address, bool value) { Set<&ability_collectible::EnableShrinkAbility>(address, value); }
void MONO_ABILITYCOLLECTIBLE::SetFreezeStatus(void* address, bool value) { Set<&ability_collectible::EnableFreezeAbility>(address, value); }

void* MONO_DIALOGUECOLLIDER::GetAddress(u32 entity) { return Address<dialogue_collider>(entity); }
MonoString* MONO_DIALOGUECOLLIDER::GetDialogueName(void* address) { return GetString<&dialogue_collider::DialogueName>(address); }
void MONO_DIALOGUECOLLIDER::SetDialogueName(void* address, MonoString* value) { SetString<&dialogue_collider::DialogueName>(address, value); }

void* MONO_DIALOGUETEXT::GetAddress(u32 entity) { return Address<dialogue_text>(entity); }
MonoString* MONO_DIALOGUETEXT::GetDialogueName(void* address) { return GetString<&dialogue_text::DialogueName>(address); }
// The dialogue_collider component has a DialogueName of its own, and writing this one does not
// change that one.
void MONO_DIALOGUETEXT::SetDialogueName(void* address, MonoString* value) { SetString<&dialogue_text::DialogueName>(address, value); }
f32 MONO_DIALOGUETEXT::GetElapsedTime(void* address) { return Get<&dialogue_text::ElapsedTime>(address); }
void MONO_DIALOGUETEXT::SetElapsedTime(void* address, f32 value) { Set<&dialogue_text::ElapsedTime>(address, value); }
// State crosses to scripts as a plain number, converted from whatever type the field has.
u32 MONO_DIALOGUETEXT::GetState(void* address) { return static_cast<u32>(Get<&dialogue_text::State>(address)); }
// decltype takes the target type from the field, so the cast keeps up if that type changes. The
// number is not checked against the states that exist; the script has to pass one that the engine
// knows.
void MONO_DIALOGUETEXT::SetState(void* address, u32 value) { Set<&dialogue_text::State>(address, static_cast<decltype(dialogue_text::State)>(value)); }
Vector3f MONO_DIALOGUETEXT::GetInitialScale(void* address) { return Get<&dialogue_text::InitialScale>(address); }
void MONO_DIALOGUETEXT::SetInitialScale(void* address, f32 x, f32 y, f32 z) { SetVector<&dialogue_text::InitialScale>(address, x, y, z); }
u32 MONO_DIALOGUETEXT::GetIndex(void* address) { return Get<&dialogue_text::CurrentIndex>(address); }
// Moves the index alone; ElapsedTime and State stay as they were and have their own setters.
void MONO_DIALOGUETEXT::SetIndex(void* address, u32 value) { Set<&dialogue_text::CurrentIndex>(address, value); }

void* MONO_PARTICLEEMITTER::GetAddress(u32 entity) { return Address<particle_emitter>(entity); }
// 0 is the answer both for a stored lifetime of 0 and for an emitter that is gone.
f32 MONO_PARTICLEEMITTER::GetEmitterLifetime(void* address) { return Get<&particle_emitter::EmitterLifetime>(address); }
void MONO_PARTICLEEMITTER::SetEmitterLifetime(void* address, f32 value) { Set<&particle_emitter::EmitterLifetime>(address, value); }
MonoString* MONO_PARTICLEEMITTER::GetParticleTexture(void* address) { return GetString<&particle_emitter::ParticleTextureName>(address); }
void MONO_PARTICLEEMITTER::SetParticleTexture(void* address, MonoString* value) { SetString<&particle_emitter::ParticleTextureName>(address, value); }
i32 MONO_PARTICLEEMITTER::GetEmissionRate(void* address) { return Get<&particle_emitter::EmissionRate>(address); }
// The rate is a whole, signed number and is stored as given, without a lower or upper bound.
void MONO_PARTICLEEMITTER::SetEmissionRate(void* address, i32 value) { Set<&particle_emitter::EmissionRate>(address, value); }

void* MONO_FREEZABLE::GetAddress(u32 entity) { return Address<freezable>(entity); }
bool MONO_FREEZABLE::GetFrozen(void* address) { return Get<&freezable::Frozen>(address); }
// Changes the flag only; this call does not touch the entity's velocity, forces or other
// components.
void MONO_FREEZABLE::SetFrozen(void* address, bool value) { Set<&freezable::Frozen>(address, value); }
