/*
 * Declares the functions through which C# scripts read and write components, as groups of static
 * calls with a struct to a component type. The structs hold no data and need no instance; what
 * links the calls is the value a script passes back, either the pointer it got from GetAddress or
 * the entity index again. Vectors go in as three floats and come back as one Vector3f, and text
 * crosses as a MonoString. Because a refused call also answers zero, a null from GetAddress is
 * what tells a missing component from a stored zero.
 */
#pragma once
#include "components/vector.h"
#include "ecs/types.h"
#include "scripting/mono_fwd.h"

// The component accessors that C# scripts call. GetAddress turns an entity's global index
// into the address of its component (null when it has none); the other calls take that
// address, except the classes marked "by entity", which take the global index. Every address
// and index is checked: an invalid one reads as zero and writes nothing.

using corvane::Vector3f;

// The collided flag has no setter here, nor in MONO_BOUNDINGBOX or MONO_SPHERE, so scripts can
// read it but not write it.
struct MONO_AABB
{
    static void* GetAddress(u32 entity);
    static bool GetCollided(void* address);
};

struct MONO_ANIMATOR
{
    static void* GetAddress(u32 entity);
    static MonoString* GetCurrentAnimationName(void* address);
    static void SetCurrentAnimationName(void* address, MonoString* value);
    static f32 GetCurrentAnimationTime(void* address);
    static void SetCurrentAnimationTime(void* address, f32 value);
    static bool GetPlayOnce(void* address);
    static void SetPlayOnce(void* address, bool value);
    // The one animator value without a setter: a script can poll it but not clear it.
    static bool GetFinishedAnimating(void* address);
    static bool GetPauseAnimation(void* address);
    static void SetPauseAnimation(void* address, bool value);
    static f32 GetPauseAtTime(void* address);
    static void SetPauseAtTime(void* address, f32 value);
    static bool GetReversed(void* address);
    static void SetReversed(void* address, bool value);
};

// By entity.
struct MONO_BOUNDINGBOX
{
    // Serves as a test for the component, since the other calls of this struct take the index
    // again and none accepts this pointer.
    static void* GetAddress(u32 entity);
    // The component keeps its corners relative to the entity's position, which is how
    // goal_view.cpp reads them: a minimum of (-1, 0, -1) on an entity at (5, 0, 5) lies at (4, 0,
    // 4) in the world.
    static Vector3f GetMin(u32 entity);
    static void SetMin(u32 entity, f32 x, f32 y, f32 z);
    static Vector3f GetMax(u32 entity);
    // The corners are set by separate calls, so their order matters to whatever looks at the box
    // in between. To move a box from 0..1 up to 5..6, set the maximum first; the other way round
    // the minimum is 5 while the maximum is still 1.
    static void SetMax(u32 entity, f32 x, f32 y, f32 z);
    static bool GetCollided(u32 entity);
};

struct MONO_TRANSFORM
{
    static void* GetAddress(u32 entity);
    static Vector3f GetOffset(void* address);
    static void SetOffset(void* address, f32 x, f32 y, f32 z);
    static Vector3f GetPosition(void* address);
    // Takes all three axes at once. To move along one axis, read the position first and pass the
    // other two back: from (1, 2, 3), four units along x is SetPosition(address, 5, 2, 3).
    static void SetPosition(void* address, f32 x, f32 y, f32 z);
};

// Model and texture are given as strings, so no rendering resource crosses this interface.
struct MONO_MESH
{
    static void* GetAddress(u32 entity);
    static MonoString* GetModel(void* address);
    static MonoString* GetTexture(void* address);
    static i32 GetBias(void* address);
    static bool GetActive(void* address);
    static void SetModel(void* address, MonoString* value);
    static void SetTexture(void* address, MonoString* value);
    static void SetBias(void* address, i32 value);
    static void SetActive(void* address, bool value);
};

// MONO_PARENT::GetChildIDOfName finds children by name, so renaming an entity can change which
// child it returns.
struct MONO_NAME
{
    static void* GetAddress(u32 entity);
    static MonoString* GetName(void* address);
    static void SetName(void* address, MonoString* value);
};

// Not the same data as MONO_TRANSFORM's GetOffset, which belongs to another component. An address
// obtained here is refused there, because the check goes by component type.
struct MONO_OFFSET
{
    static void* GetAddress(u32 entity);
    static Vector3f GetPosOffset(void* address);
    static void SetPosOffset(void* address, f32 x, f32 y, f32 z);
    static Vector3f GetRotOffset(void* address);
    static void SetRotOffset(void* address, f32 x, f32 y, f32 z);
    static Vector3f GetScaleOffset(void* address);
    static void SetScaleOffset(void* address, f32 x, f32 y, f32 z);
};

// The calls have the same signatures as those of MONO_SCALE, so the compiler cannot catch a
// mixed-up address. The check at run time does, since it accepts an address only in a column of
// the right component.
struct MONO_ROTATION
{
    static void* GetAddress(u32 entity);
    static Vector3f GetValue(void* address);
    static void SetValue(void* address, f32 x, f32 y, f32 z);
};

struct MONO_SCALE
{
    static void* GetAddress(u32 entity);
    static Vector3f GetValue(void* address);
    static void SetValue(void* address, f32 x, f32 y, f32 z);
};

struct MONO_COLLISIONLAYER
{
    static void* GetAddress(u32 entity);
    // One byte, 0 to 255, although the setter takes 32 bits: after setting 259 (0x103) this reads
    // 3.
    static u8 GetCollisionLayer(void* address);
    // Only the low 8 bits of `layer` count; the layer's bit joins the collidable layers.
    static void SetCollisionLayer(void* address, u32 layer);
};

// No call sets more than one value, so putting a follower at a chosen distance on another path
// takes both SetPathID and SetDistance.
struct MONO_PATHFOLLOWER
{
    static void* GetAddress(u32 entity);
    static i32 GetPathID(void* address);
    static f32 GetDistance(void* address);
    static f32 GetTravelSpeed(void* address);
    static bool GetBackAndForth(void* address);
    static bool GetReversed(void* address);
    static bool GetPauseTravel(void* address);
    static void SetPathID(void* address, i32 value);
    static void SetDistance(void* address, f32 value);
    static void SetTravelSpeed(void* address, f32 value);
    static void SetBackAndForth(void* address, bool value);
    static void SetReversed(void* address, bool value);
    static void SetPauseTravel(void* address, bool value);
};

// Mass and inverse mass have a setter each. The two agree when their product is 1, as with 4 and
// 0.25.
struct MONO_MASS
{
    static void* GetAddress(u32 entity);
    static f32 GetMass(void* address);
    static f32 GetInvMass(void* address);
    static void SetMass(void* address, f32 value);
    static void SetInvMass(void* address, f32 value);
};

struct MONO_RIGIDBODY
{
    static void* GetAddress(u32 entity);
    static Vector3f GetAccel(void* address);
    static Vector3f GetVelocity(void* address);
    static void SetAccel(void* address, f32 x, f32 y, f32 z);
    static void SetVelocity(void* address, f32 x, f32 y, f32 z);
    // No root is taken, so compare the result with the square of a speed: a velocity of (3, 4, 0)
    // gives 25, for a speed of 5.
    static f32 VelocityMagnitudeSquared(void* address);
};

struct MONO_RIGIDFORCE
{
    static void* GetAddress(u32 entity);
    static f32 GetStaticFriction(void* address);
    static void SetStaticFriction(void* address, f32 value);
    static f32 GetDynamicFriction(void* address);
    static void SetDynamicFriction(void* address, f32 value);
    static Vector3f GetForces(void* address);
    static void SetForces(void* address, f32 x, f32 y, f32 z);
    static Vector3f GetMomentum(void* address);
    static void SetMomentum(void* address, f32 x, f32 y, f32 z);
    static f32 GetRestitution(void* address);
    static void SetRestitution(void* address, f32 value);
    static bool GetGravityAffected(void* address);
    static void SetGravityAffected(void* address, bool value);
    static bool GetCollisionAffected(void* address);
    static void SetCollisionAffected(void* address, bool value);
    // Has no setter, unlike GetGravityAffected above.
    static bool GetGravityActive(void* address);
};

struct MONO_SPHERE
{
    static void* GetAddress(u32 entity);
    static f32 GetRadius(void* address);
    static void SetRadius(void* address, f32 value);
    static bool GetCollided(void* address);
};

struct MONO_SOUND
{
    static void* GetAddress(u32 entity);
    static MonoString* GetSoundID(void* address);
    static void SetSoundID(void* address, MonoString* value);
    // The low 32 bits of the 64-bit event id; setting widens with zeros.
    static u32 GetSoundPlayTag(void* address);
    // Writing back what the getter returned loses the upper half of a larger id: 0x100000005 reads
    // as 5 and is then stored as 5.
    static void SetSoundPlayTag(void* address, u32 value);
    static bool GetIs3DSound(void* address);
    static void SetIs3DSound(void* address, bool value);
    static bool GetIsTriggerable(void* address);
    static void SetIsTriggerable(void* address, bool value);
    static bool GetTrigger(void* address);
    static void SetTrigger(void* address, bool value);
};

struct MONO_TEXT
{
    static void* GetAddress(u32 entity);
    static MonoString* GetFont(void* address);
    static void SetFont(void* address, MonoString* value);
    static MonoString* GetText(void* address);
    static void SetText(void* address, MonoString* value);
    // Three floats carry the colour, so a fourth channel such as alpha can be neither read nor set
    // here.
    static Vector3f GetColor(void* address);
    static void SetColor(void* address, f32 x, f32 y, f32 z);
};

// By entity.
struct MONO_CHILD
{
    static void* GetAddress(u32 entity);
    // Signed, while the calls that take an entity want a u32. A -1 cast to u32 becomes 0xFFFFFFFF,
    // the index that stands for no entity.
    static i32 GetParentID(u32 entity);
};

struct MONO_PARENT
{
    static void* GetAddress(u32 entity);
    // The first child, in the set's order, whose name is `name`; -1 when none is.
    static i32 GetChildIDOfName(void* address, MonoString* name);
};

// By entity.
struct MONO_ELEVATOR
{
    static void* GetAddress(u32 entity);
    static f32 GetStartTime(u32 entity);
    static f32 GetStopTime(u32 entity);
    static bool GetUnitUnder(u32 entity);
    static void SetStartTime(u32 entity, f32 value);
    static void SetStopTime(u32 entity, f32 value);
    static void SetUnitUnder(u32 entity, bool value);
};

// Concerns the camera component of an entity; the shared free camera is moved through
// MONO_CAMERA_TOOLS instead.
struct MONO_CAMERA
{
    static void* GetAddress(u32 entity);
    static bool GetActive(void* address);
    static void SetActive(void* address, bool value);
    // The eye position; setting it leaves the view as it is until the camera system runs.
    static Vector3f GetPos(void* address);
    static void SetPos(void* address, f32 x, f32 y, f32 z);
};

struct MONO_PUSHABLE
{
    static void* GetAddress(u32 entity);
    static i32 GetState(void* address);
    // The state is a bare integer, so the signature itself rules out no value.
    static void SetState(void* address, i32 value);
};

// By entity.
struct MONO_PLAYERCONTROLLER
{
    static void* GetAddress(u32 entity);
    static bool GetFPSMode(u32 entity);
    static void SetFPSMode(u32 entity, bool value);
    static bool GetGrowStatus(u32 entity);
    static void SetGrowStatus(u32 entity, bool value);
    static bool GetShrinkStatus(u32 entity);
    static void SetShrinkStatus(u32 entity, bool value);
    static bool GetFreezeStatus(u32 entity);
    static void SetFreezeStatus(u32 entity, bool value);
    static i32 GetCheckpointID(u32 entity);
    static void SetCheckpointID(u32 entity, i32 value);
};

// The flags are named as in MONO_PLAYERCONTROLLER but belong to another component, and they are
// reached by address, not by index.
struct MONO_ABILITYCOLLECTIBLE
{
    static void* GetAddress(u32 entity);
    static bool GetGrowStatus(void* address);
    static bool GetShrinkStatus(void* address);
    static bool GetFreezeStatus(void* address);
    static void SetGrowStatus(void* address, bool value);
    static void SetShrinkStatus(void* address, bool value);
    static void SetFreezeStatus(void* address, bool value);
};

struct MONO_DIALOGUECOLLIDER
{
    static void* GetAddress(u32 entity);
    static MonoString* GetDialogueName(void* address);
    static void SetDialogueName(void* address, MonoString* value);
};

struct MONO_DIALOGUETEXT
{
    static void* GetAddress(u32 entity);
    static MonoString* GetDialogueName(void* address);
    static void SetDialogueName(void* address, MonoString* value);
    static f32 GetElapsedTime(void* address);
    static void SetElapsedTime(void* address, f32 value);
    static u32 GetState(void* address);
    static void SetState(void* address, u32 value);
    static Vector3f GetInitialScale(void* address);
    static void SetInitialScale(void* address, f32 x, f32 y, f32 z);
    // Unsigned, so a script that counts down must stop at 0: one step further wraps to 4294967295.
    static u32 GetIndex(void* address);
    static void SetIndex(void* address, u32 value);
};

struct MONO_PARTICLEEMITTER
{
    static void* GetAddress(u32 entity);
    static f32 GetEmitterLifetime(void* address);
    static void SetEmitterLifetime(void* address, f32 value);
    static MonoString* GetParticleTexture(void* address);
    static void SetParticleTexture(void* address, MonoString* value);
    // A whole number, unlike the lifetime above, so a rate of 2.5 cannot be expressed.
    static i32 GetEmissionRate(void* address);
    static void SetEmissionRate(void* address, i32 value);
};

// An address kept across frames stops being valid once its entity is removed; GetFrozen then
// answers false and SetFrozen does nothing.
struct MONO_FREEZABLE
{
    static void* GetAddress(u32 entity);
    static bool GetFrozen(void* address);
    static void SetFrozen(void* address, bool value);
};
