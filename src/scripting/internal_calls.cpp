/*
 * Pairs engine functions with the managed names scripts use and hands the pairs to Mono as one
 * fixed table. Most entries hold the address of a generated wrapper, not of the engine function:
 * the wrapper reads a per-thread flag and either forwards the call or reports a refusal. The
 * refusal path searches the same table by wrapper address to name the call in its message.
 * Registration sets the flag for the thread it runs on, so it has to come before the first wrapped
 * call and on the thread that will make those calls.
 */
#include "scripting/internal_calls.h"

#include "scripting/component_calls.h"
#include "scripting/engine_calls.h"

#include <mono/metadata/exception.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <type_traits>

namespace corvane::mono
{
    namespace
    {
        // The world, the sound layer and the renderer belong to the thread that runs the frames;
        // it is the one that starts the runtime and registers the calls.
        thread_local constinit bool on_main_thread = false;

        // Declared ahead of its body because of a circle: the wrappers below call it, the table is
        // built from the wrappers, and its body searches the table. The body further down sits in
        // a reopened unnamed namespace, which within one source file is the same namespace, so
        // both name one function; moved out of it, the body would define a different one. The cold
        // attribute keeps the refusal out of the path that every accepted call takes.
        [[gnu::cold]] void RefuseOffMainThread(const void* registered);

        // The general template has no body on purpose. Only the specialization for plain function
        // pointers can be used, so passing anything else, such as a pointer to a non-static member
        // function, stops the build instead of registering something the runtime cannot call.
        template <auto function>
        struct main_thread_only;

        // What a script reaches in place of an engine function: the function itself on the main
        // thread; on any other, a managed InvalidOperationException and a zero answer, the engine
        // left untouched. A script's own thread, a pool item or a timer callback would otherwise
        // race the frame for the world's storage.
        template <typename R, typename... A, R (*function)(A...)>
        struct main_thread_only<function>
        {
            // Has the same return type and parameter list as the engine function it wraps, because
            // the runtime calls the registered address with the arguments of the managed
            // declaration and knows nothing of the wrapper. It is static for the same reason: an
            // ordinary member would expect a hidden object pointer that nobody passes. A changed
            // engine signature carries over here by itself, but the managed name in the table has
            // to be edited by hand.
            static R Call(A... arguments)
            {
                // The flag is thread_local, so each thread reads its own copy and no lock or
                // atomic is needed. The return also serves functions without a result, since C++
                // lets a void function return a void expression; one body therefore covers both
                // kinds.
                if (on_main_thread) [[likely]]
                    return function(arguments...);
                // Inside the class, Call means this static member, not the helper template of that
                // name below. Its address is exactly what the table stores for this entry, so it
                // is enough to find the managed name again, and the wrapper needs no string of its
                // own. Passing the address of the engine function instead would match no entry.
                RefuseOffMainThread(reinterpret_cast<const void*>(&Call));
                // Reached only after a refusal. A void call has nothing to return, and the
                // constexpr test drops the statement there, as R{} would not be a valid result.
                // Otherwise the value is the empty one of its type: IsKeyPress gives false, and a
                // call that returns a pointer gives null. A new return type must therefore allow
                // R{}, or its table entry will not compile.
                if constexpr (!std::is_void_v<R>) return R{};
            }
        };

        // Builds the table entry for a call that has to stay on the main thread. The engine
        // function is a template argument, not an ordinary one, because the runtime later calls a
        // bare address with no room for extra data; each function therefore gets a wrapper of its
        // own with the target compiled in. Only the name's pointer is kept, so it must outlive the
        // table, as the string literals used here do. Nothing checks that name and function belong
        // together: pairing "setbias(void*,int)" with a function taking other parameters would
        // still compile.
        template <auto function>
        internal_call Call(const char* managed_name) noexcept
        {
            // The cast has to be spelled out, since C++ does not turn a function pointer into
            // const void* by itself. The two values follow the order of the fields in
            // internal_call, name first. Because of the cast and the plain helper function, the
            // table is no constant expression and may be filled only while this file's globals are
            // initialized.
            return {managed_name, reinterpret_cast<const void*>(&main_thread_only<function>::Call)};
        }

        // Safe from any thread: the report takes the script-call mutex, and the log's sinks take
        // locks of their own (a script's Console.WriteLine comes here, from whatever thread).
        template <typename F>
        internal_call AnyThreadCall(const char* managed_name, F* function) noexcept
        {
            // Stores the engine function's own address, with no wrapper, so no thread check runs
            // and the refusal code never has to look these entries up. The table uses it for three
            // calls: NotifyDone, Log and LogLineStart. A function added this way must cope with
            // several threads being inside it at once and must not touch the world, the sound
            // layer or the renderer; anything that does belongs under Call.
            return {managed_name, reinterpret_cast<const void*>(function)};
        }

        // The managed declarations in csharp/ spell these names exactly; the runtime finds
        // a call by its managed name and parameter types.
        const std::array<internal_call, internal_call_count> calls = {
            // Tools.CameraTools
            Call<&MONO_CAMERA_TOOLS::MoveForward>("CSScript.Tools.CameraTools::MoveForward()"),
            Call<&MONO_CAMERA_TOOLS::MoveBackward>("CSScript.Tools.CameraTools::MoveBackward()"),
            Call<&MONO_CAMERA_TOOLS::MoveLeft>("CSScript.Tools.CameraTools::MoveLeft()"),
            Call<&MONO_CAMERA_TOOLS::MoveRight>("CSScript.Tools.CameraTools::MoveRight()"),
            Call<&MONO_CAMERA_TOOLS::MoveUp>("CSScript.Tools.CameraTools::MoveUp()"),
            Call<&MONO_CAMERA_TOOLS::MoveDown>("CSScript.Tools.CameraTools::MoveDown()"),
            Call<&MONO_CAMERA_TOOLS::RotateUp>("CSScript.Tools.CameraTools::RotateUp()"),
            Call<&MONO_CAMERA_TOOLS::RotateDown>("CSScript.Tools.CameraTools::RotateDown()"),
            Call<&MONO_CAMERA_TOOLS::RotateLeft>("CSScript.Tools.CameraTools::RotateLeft()"),
            Call<&MONO_CAMERA_TOOLS::RotateRight>("CSScript.Tools.CameraTools::RotateRight()"),
            // Input
            Call<&MONO_INPUTS::IsKeyPress>("CSScript.Input::IsKeyPress(int)"),
            Call<&MONO_INPUTS::IsKeyPressDown>("CSScript.Input::IsKeyPressDown(int)"),
            Call<&MONO_INPUTS::IsKeyPressUp>("CSScript.Input::IsKeyPressUp(int)"),
            Call<&MONO_INPUTS::IsGamepadButtonPress>("CSScript.Input::IsGamepadButtonPress(int)"),
            Call<&MONO_INPUTS::IsGamepadButtonPressDown>("CSScript.Input::IsGamepadButtonPressDown(int)"),
            Call<&MONO_INPUTS::IsGamepadButtonPressUp>("CSScript.Input::IsGamepadButtonPressUp(int)"),
            Call<&MONO_INPUTS::IsMousePress>("CSScript.Input::IsMousePress(int)"),
            Call<&MONO_INPUTS::IsMouseDown>("CSScript.Input::IsMouseDown(int)"),
            Call<&MONO_INPUTS::IsMouseUp>("CSScript.Input::IsMouseUp(int)"),
            // Player
            Call<&MONO_PLAYER::GetJumpUnitID>("CSScript.Player::GetJumpUnitID()"),
            Call<&MONO_PLAYER::GetPushUnitID>("CSScript.Player::GetPushUnitID()"),
            Call<&MONO_PLAYER::GetDialogueTextID>("CSScript.Player::GetDialogueTextID()"),
            Call<&MONO_PLAYER::TogglePlayers>("CSScript.Player::TogglePlayers()"),
            Call<&MONO_PLAYER::GetAllFreezeable>("CSScript.Player::GetAllFreezeable()"),
            Call<&MONO_PLAYER::GetAllPushable>("CSScript.Player::GetAllPushable()"),
            // Tools.Raycast
            Call<&MONO_RAYCAST::rayaab>("CSScript.Tools.Raycast::rayaab(uint)"),
            // Tools.Tag
            Call<&MONO_TAG::IsPushable>("CSScript.Tools.Tag::IsPushable(uint)"),
            Call<&MONO_TAG::IsFreezable>("CSScript.Tools.Tag::IsFreezable(uint)"),
            // Application
            Call<&MONO_APPLICATION::Quit>("CSScript.Application::Quit()"),
            Call<&MONO_APPLICATION::ChangeScene>("CSScript.Application::ChangeScene(string)"),
            Call<&MONO_APPLICATION::TriggerTaggedSound>("CSScript.Application::TriggerTaggedSound(string)"),
            Call<&MONO_APPLICATION::TriggerGroupTaggedSound>("CSScript.Application::TriggerGroupTaggedSound(string)"),
            Call<&MONO_APPLICATION::Trigger3DTaggedSound>("CSScript.Application::Trigger3DTaggedSound(string,single,single,single,single,single,single,uint)"),
            Call<&MONO_APPLICATION::StopTaggedSound>("CSScript.Application::StopTaggedSound(string)"),
            Call<&MONO_APPLICATION::StopTaggedSoundComp>("CSScript.Application::StopTaggedSoundComp(uint)"),
            AnyThreadCall("CSScript.Application::NotifyDone()", &MONO_APPLICATION::NotifyDone),
            // Debug
            AnyThreadCall("CSScript.Debug::Log(string)", &MONO_DEBUG::Log),
            AnyThreadCall("CSScript.Debug::LogLineStart(string,long)", &MONO_DEBUG::LogLineStart),
            // AABB
            Call<&MONO_AABB::GetAddress>("CSScript.AABB::getaddress(uint)"),
            Call<&MONO_AABB::GetCollided>("CSScript.AABB::getcollided(void*)"),
            // Animator
            Call<&MONO_ANIMATOR::GetAddress>("CSScript.Animator::getaddress(uint)"),
            Call<&MONO_ANIMATOR::GetCurrentAnimationName>("CSScript.Animator::getcurrentanimationname(void*)"),
            Call<&MONO_ANIMATOR::SetCurrentAnimationName>("CSScript.Animator::setcurrentanimationname(void*,string)"),
            Call<&MONO_ANIMATOR::GetCurrentAnimationTime>("CSScript.Animator::getcurrentanimationtime(void*)"),
            Call<&MONO_ANIMATOR::SetCurrentAnimationTime>("CSScript.Animator::setcurrentanimationtime(void*,single)"),
            Call<&MONO_ANIMATOR::GetPlayOnce>("CSScript.Animator::getplayonce(void*)"),
            Call<&MONO_ANIMATOR::SetPlayOnce>("CSScript.Animator::setplayonce(void*,bool)"),
            Call<&MONO_ANIMATOR::GetFinishedAnimating>("CSScript.Animator::getfinishedanimating(void*)"),
            Call<&MONO_ANIMATOR::GetPauseAnimation>("CSScript.Animator::getpauseanimation(void*)"),
            Call<&MONO_ANIMATOR::SetPauseAnimation>("CSScript.Animator::setpauseanimation(void*,bool)"),
            Call<&MONO_ANIMATOR::GetPauseAtTime>("CSScript.Animator::getpauseattime(void*)"),
            Call<&MONO_ANIMATOR::SetPauseAtTime>("CSScript.Animator::setpauseattime(void*,single)"),
            Call<&MONO_ANIMATOR::GetReversed>("CSScript.Animator::getreversed(void*)"),
            Call<&MONO_ANIMATOR::SetReversed>("CSScript.Animator::setreversed(void*,bool)"),
            // BoundingBox
            Call<&MONO_BOUNDINGBOX::GetAddress>("CSScript.BoundingBox::getaddress(uint)"),
            Call<&MONO_BOUNDINGBOX::GetMin>("CSScript.BoundingBox::getmin(uint)"),
            Call<&MONO_BOUNDINGBOX::SetMin>("CSScript.BoundingBox::setmin(uint,single,single,single)"),
            Call<&MONO_BOUNDINGBOX::GetMax>("CSScript.BoundingBox::getmax(uint)"),
            Call<&MONO_BOUNDINGBOX::SetMax>("CSScript.BoundingBox::setmax(uint,single,single,single)"),
            Call<&MONO_BOUNDINGBOX::GetCollided>("CSScript.BoundingBox::getcollided(uint)"),
            // Transform
            Call<&MONO_TRANSFORM::GetAddress>("CSScript.Transform::getaddress(uint)"),
            Call<&MONO_TRANSFORM::GetOffset>("CSScript.Transform::getoffset(void*)"),
            Call<&MONO_TRANSFORM::SetOffset>("CSScript.Transform::setoffset(void*,single,single,single)"),
            Call<&MONO_TRANSFORM::GetPosition>("CSScript.Transform::getposition(void*)"),
            Call<&MONO_TRANSFORM::SetPosition>("CSScript.Transform::setposition(void*,single,single,single)"),
            // Mesh
            Call<&MONO_MESH::GetAddress>("CSScript.Mesh::getaddress(uint)"),
            Call<&MONO_MESH::GetModel>("CSScript.Mesh::getmodel(void*)"),
            Call<&MONO_MESH::GetTexture>("CSScript.Mesh::gettexture(void*)"),
            Call<&MONO_MESH::GetBias>("CSScript.Mesh::getbias(void*)"),
            Call<&MONO_MESH::GetActive>("CSScript.Mesh::getactive(void*)"),
            Call<&MONO_MESH::SetModel>("CSScript.Mesh::setmodel(void*,string)"),
            Call<&MONO_MESH::SetTexture>("CSScript.Mesh::settexture(void*,string)"),
            Call<&MONO_MESH::SetBias>("CSScript.Mesh::setbias(void*,int)"),
            Call<&MONO_MESH::SetActive>("CSScript.Mesh::setactive(void*,bool)"),
            // Name
            Call<&MONO_NAME::GetAddress>("CSScript.Name::getaddress(uint)"),
            Call<&MONO_NAME::GetName>("CSScript.Name::getname(void*)"),
            Call<&MONO_NAME::SetName>("CSScript.Name::setname(void*,string)"),
            // Offset
            Call<&MONO_OFFSET::GetAddress>("CSScript.Offset::getaddress(uint)"),
            Call<&MONO_OFFSET::GetPosOffset>("CSScript.Offset::getposoffset(void*)"),
            Call<&MONO_OFFSET::SetPosOffset>("CSScript.Offset::setposoffset(void*,single,single,single)"),
            Call<&MONO_OFFSET::GetRotOffset>("CSScript.Offset::getrotoffset(void*)"),
            Call<&MONO_OFFSET::SetRotOffset>("CSScript.Offset::setrotoffset(void*,single,single,single)"),
            Call<&MONO_OFFSET::GetScaleOffset>("CSScript.Offset::getscaleoffset(void*)"),
            Call<&MONO_OFFSET::SetScaleOffset>("CSScript.Offset::setscaleoffset(void*,single,single,single)"),
            // Rotation
            Call<&MONO_ROTATION::GetAddress>("CSScript.Rotation::getaddress(uint)"),
            Call<&MONO_ROTATION::GetValue>("CSScript.Rotation::getvalue(void*)"),
            Call<&MONO_ROTATION::SetValue>("CSScript.Rotation::setvalue(void*,single,single,single)"),
            // Scale
            Call<&MONO_SCALE::GetAddress>("CSScript.Scale::getaddress(uint)"),
            Call<&MONO_SCALE::GetValue>("CSScript.Scale::getvalue(void*)"),
            Call<&MONO_SCALE::SetValue>("CSScript.Scale::setvalue(void*,single,single,single)"),
            // CollisionLayer
            Call<&MONO_COLLISIONLAYER::GetAddress>("CSScript.CollisionLayer::getaddress(uint)"),
            Call<&MONO_COLLISIONLAYER::GetCollisionLayer>("CSScript.CollisionLayer::getcollisionlayer(void*)"),
            Call<&MONO_COLLISIONLAYER::SetCollisionLayer>("CSScript.CollisionLayer::setcollisionlayer(void*,uint)"),
            // PathFollower
            Call<&MONO_PATHFOLLOWER::GetAddress>("CSScript.PathFollower::getaddress(uint)"),
            Call<&MONO_PATHFOLLOWER::GetPathID>("CSScript.PathFollower::getpathid(void*)"),
            Call<&MONO_PATHFOLLOWER::GetDistance>("CSScript.PathFollower::getdistance(void*)"),
            Call<&MONO_PATHFOLLOWER::GetTravelSpeed>("CSScript.PathFollower::gettravelspeed(void*)"),
            Call<&MONO_PATHFOLLOWER::GetBackAndForth>("CSScript.PathFollower::getbackandforth(void*)"),
            Call<&MONO_PATHFOLLOWER::GetReversed>("CSScript.PathFollower::getreversed(void*)"),
            Call<&MONO_PATHFOLLOWER::GetPauseTravel>("CSScript.PathFollower::getpausetravel(void*)"),
            Call<&MONO_PATHFOLLOWER::SetPathID>("CSScript.PathFollower::setpathid(void*,int)"),
            Call<&MONO_PATHFOLLOWER::SetDistance>("CSScript.PathFollower::setdistance(void*,single)"),
            Call<&MONO_PATHFOLLOWER::SetTravelSpeed>("CSScript.PathFollower::settravelspeed(void*,single)"),
            Call<&MONO_PATHFOLLOWER::SetBackAndForth>("CSScript.PathFollower::setbackandforth(void*,bool)"),
            Call<&MONO_PATHFOLLOWER::SetReversed>("CSScript.PathFollower::setreversed(void*,bool)"),
            Call<&MONO_PATHFOLLOWER::SetPauseTravel>("CSScript.PathFollower::setpausetravel(void*,bool)"),
            // Mass
            Call<&MONO_MASS::GetAddress>("CSScript.Mass::getaddress(uint)"),
            Call<&MONO_MASS::GetMass>("CSScript.Mass::getmass(void*)"),
            Call<&MONO_MASS::GetInvMass>("CSScript.Mass::getinvmass(void*)"),
            Call<&MONO_MASS::SetMass>("CSScript.Mass::setmass(void*,single)"),
            Call<&MONO_MASS::SetInvMass>("CSScript.Mass::setinvmass(void*,single)"),
            // Rigidbody
            Call<&MONO_RIGIDBODY::GetAddress>("CSScript.Rigidbody::getaddress(uint)"),
            Call<&MONO_RIGIDBODY::GetAccel>("CSScript.Rigidbody::getaccel(void*)"),
            Call<&MONO_RIGIDBODY::GetVelocity>("CSScript.Rigidbody::getvelocity(void*)"),
            Call<&MONO_RIGIDBODY::SetAccel>("CSScript.Rigidbody::setaccel(void*,single,single,single)"),
            Call<&MONO_RIGIDBODY::SetVelocity>("CSScript.Rigidbody::setvelocity(void*,single,single,single)"),
            Call<&MONO_RIGIDBODY::VelocityMagnitudeSquared>("CSScript.Rigidbody::VelocityMagnitudeSquared(void*)"),
            // Rigidforce
            Call<&MONO_RIGIDFORCE::GetAddress>("CSScript.Rigidforce::getaddress(uint)"),
            Call<&MONO_RIGIDFORCE::GetStaticFriction>("CSScript.Rigidforce::getstaticfriction(void*)"),
            Call<&MONO_RIGIDFORCE::SetStaticFriction>("CSScript.Rigidforce::setstaticfriction(void*,single)"),
            Call<&MONO_RIGIDFORCE::GetDynamicFriction>("CSScript.Rigidforce::getdynamicfriction(void*)"),
            Call<&MONO_RIGIDFORCE::SetDynamicFriction>("CSScript.Rigidforce::setdynamicfriction(void*,single)"),
            Call<&MONO_RIGIDFORCE::GetForces>("CSScript.Rigidforce::getforces(void*)"),
            Call<&MONO_RIGIDFORCE::SetForces>("CSScript.Rigidforce::setforces(void*,single,single,single)"),
            Call<&MONO_RIGIDFORCE::GetMomentum>("CSScript.Rigidforce::getmomentum(void*)"),
            Call<&MONO_RIGIDFORCE::SetMomentum>("CSScript.Rigidforce::setmomentum(void*,single,single,single)"),
            Call<&MONO_RIGIDFORCE::GetRestitution>("CSScript.Rigidforce::getrestitution(void*)"),
            Call<&MONO_RIGIDFORCE::SetRestitution>("CSScript.Rigidforce::setrestitution(void*,single)"),
            Call<&MONO_RIGIDFORCE::GetGravityAffected>("CSScript.Rigidforce::getgravityaffected(void*)"),
            Call<&MONO_RIGIDFORCE::SetGravityAffected>("CSScript.Rigidforce::setgravityaffected(void*,bool)"),
            Call<&MONO_RIGIDFORCE::GetCollisionAffected>("CSScript.Rigidforce::getcollisionaffected(void*)"),
            Call<&MONO_RIGIDFORCE::SetCollisionAffected>("CSScript.Rigidforce::setcollisionaffected(void*,bool)"),
            Call<&MONO_RIGIDFORCE::GetGravityActive>("CSScript.Rigidforce::getgravityactive(void*)"),
            // Sphere
            Call<&MONO_SPHERE::GetAddress>("CSScript.Sphere::getaddress(uint)"),
            Call<&MONO_SPHERE::GetRadius>("CSScript.Sphere::getradius(void*)"),
            Call<&MONO_SPHERE::SetRadius>("CSScript.Sphere::setradius(void*,single)"),
            Call<&MONO_SPHERE::GetCollided>("CSScript.Sphere::getcollided(void*)"),
            // Sound
            Call<&MONO_SOUND::GetAddress>("CSScript.Sound::getaddress(uint)"),
            Call<&MONO_SOUND::GetSoundID>("CSScript.Sound::getsoundid(void*)"),
            Call<&MONO_SOUND::SetSoundID>("CSScript.Sound::setsoundid(void*,string)"),
            Call<&MONO_SOUND::GetSoundPlayTag>("CSScript.Sound::getsoundplaytag(void*)"),
            Call<&MONO_SOUND::SetSoundPlayTag>("CSScript.Sound::setsoundplaytag(void*,uint)"),
            Call<&MONO_SOUND::GetIs3DSound>("CSScript.Sound::getis3dsound(void*)"),
            Call<&MONO_SOUND::SetIs3DSound>("CSScript.Sound::setis3dsound(void*,bool)"),
            Call<&MONO_SOUND::GetIsTriggerable>("CSScript.Sound::getistriggerable(void*)"),
            Call<&MONO_SOUND::SetIsTriggerable>("CSScript.Sound::setistriggerable(void*,bool)"),
            Call<&MONO_SOUND::GetTrigger>("CSScript.Sound::gettrigger(void*)"),
            Call<&MONO_SOUND::SetTrigger>("CSScript.Sound::settrigger(void*,bool)"),
            // Text
            Call<&MONO_TEXT::GetAddress>("CSScript.Text::getaddress(uint)"),
            Call<&MONO_TEXT::GetFont>("CSScript.Text::getfont(void*)"),
            Call<&MONO_TEXT::SetFont>("CSScript.Text::setfont(void*,string)"),
            Call<&MONO_TEXT::GetText>("CSScript.Text::gettext(void*)"),
            Call<&MONO_TEXT::SetText>("CSScript.Text::settext(void*,string)"),
            Call<&MONO_TEXT::GetColor>("CSScript.Text::getcolor(void*)"),
            Call<&MONO_TEXT::SetColor>("CSScript.Text::setcolor(void*,single,single,single)"),
            // Child
            Call<&MONO_CHILD::GetAddress>("CSScript.Child::getaddress(uint)"),
            Call<&MONO_CHILD::GetParentID>("CSScript.Child::getparentid(uint)"),
            // Parent
            Call<&MONO_PARENT::GetAddress>("CSScript.Parent::getaddress(uint)"),
            Call<&MONO_PARENT::GetChildIDOfName>("CSScript.Parent::getchildidofname(void*,string)"),
            // Elevator
            Call<&MONO_ELEVATOR::GetAddress>("CSScript.Elevator::getaddress(uint)"),
            Call<&MONO_ELEVATOR::GetStartTime>("CSScript.Elevator::getstarttime(uint)"),
            Call<&MONO_ELEVATOR::GetStopTime>("CSScript.Elevator::getstoptime(uint)"),
            Call<&MONO_ELEVATOR::GetUnitUnder>("CSScript.Elevator::getunitunder(uint)"),
            Call<&MONO_ELEVATOR::SetStartTime>("CSScript.Elevator::setstarttime(uint,single)"),
            Call<&MONO_ELEVATOR::SetStopTime>("CSScript.Elevator::setstoptime(uint,single)"),
            Call<&MONO_ELEVATOR::SetUnitUnder>("CSScript.Elevator::setunitunder(uint,bool)"),
            // Camera
            Call<&MONO_CAMERA::GetAddress>("CSScript.Camera::getaddress(uint)"),
            Call<&MONO_CAMERA::GetActive>("CSScript.Camera::getactive(void*)"),
            Call<&MONO_CAMERA::SetActive>("CSScript.Camera::setactive(void*,bool)"),
            Call<&MONO_CAMERA::GetPos>("CSScript.Camera::getpos(void*)"),
            Call<&MONO_CAMERA::SetPos>("CSScript.Camera::setpos(void*,single,single,single)"),
            // Pushable
            Call<&MONO_PUSHABLE::GetAddress>("CSScript.Pushable::getaddress(uint)"),
            Call<&MONO_PUSHABLE::GetState>("CSScript.Pushable::getstate(void*)"),
            Call<&MONO_PUSHABLE::SetState>("CSScript.Pushable::setstate(void*,int)"),
            // PlayerController
            Call<&MONO_PLAYERCONTROLLER::GetAddress>("CSScript.PlayerController::getaddress(uint)"),
            Call<&MONO_PLAYERCONTROLLER::GetFPSMode>("CSScript.PlayerController::GetFPSMode(uint)"),
            Call<&MONO_PLAYERCONTROLLER::SetFPSMode>("CSScript.PlayerController::SetFPSMode(uint,bool)"),
            Call<&MONO_PLAYERCONTROLLER::GetGrowStatus>("CSScript.PlayerController::GetGrowStatus(uint)"),
            Call<&MONO_PLAYERCONTROLLER::SetGrowStatus>("CSScript.PlayerController::SetGrowStatus(uint,bool)"),
            Call<&MONO_PLAYERCONTROLLER::GetShrinkStatus>("CSScript.PlayerController::GetShrinkStatus(uint)"),
            Call<&MONO_PLAYERCONTROLLER::SetShrinkStatus>("CSScript.PlayerController::SetShrinkStatus(uint,bool)"),
            Call<&MONO_PLAYERCONTROLLER::GetFreezeStatus>("CSScript.PlayerController::GetFreezeStatus(uint)"),
            Call<&MONO_PLAYERCONTROLLER::SetFreezeStatus>("CSScript.PlayerController::SetFreezeStatus(uint,bool)"),
            Call<&MONO_PLAYERCONTROLLER::GetCheckpointID>("CSScript.PlayerController::GetCheckpointID(uint)"),
            Call<&MONO_PLAYERCONTROLLER::SetCheckpointID>("CSScript.PlayerController::SetCheckpointID(uint,int)"),
            // AbilityCollectible
            Call<&MONO_ABILITYCOLLECTIBLE::GetAddress>("CSScript.AbilityCollectible::getaddress(uint)"),
            Call<&MONO_ABILITYCOLLECTIBLE::GetGrowStatus>("CSScript.AbilityCollectible::GetGrowStatus(void*)"),
            Call<&MONO_ABILITYCOLLECTIBLE::GetShrinkStatus>("CSScript.AbilityCollectible::GetShrinkStatus(void*)"),
            Call<&MONO_ABILITYCOLLECTIBLE::GetFreezeStatus>("CSScript.AbilityCollectible::GetFreezeStatus(void*)"),
            Call<&MONO_ABILITYCOLLECTIBLE::SetGrowStatus>("CSScript.AbilityCollectible::SetGrowStatus(void*,bool)"),
            Call<&MONO_ABILITYCOLLECTIBLE::SetShrinkStatus>("CSScript.AbilityCollectible::SetShrinkStatus(void*,bool)"),
            Call<&MONO_ABILITYCOLLECTIBLE::SetFreezeStatus>("CSScript.AbilityCollectible::SetFreezeStatus(void*,bool)"),
            // DialogueCollider
            Call<&MONO_DIALOGUECOLLIDER::GetAddress>("CSScript.DialogueCollider::getaddress(uint)"),
            Call<&MONO_DIALOGUECOLLIDER::GetDialogueName>("CSScript.DialogueCollider::getdialoguename(void*)"),
            Call<&MONO_DIALOGUECOLLIDER::SetDialogueName>("CSScript.DialogueCollider::setdialoguename(void*,string)"),
            // DialogueText
            Call<&MONO_DIALOGUETEXT::GetAddress>("CSScript.DialogueText::getaddress(uint)"),
            Call<&MONO_DIALOGUETEXT::GetDialogueName>("CSScript.DialogueText::getdialoguename(void*)"),
            Call<&MONO_DIALOGUETEXT::SetDialogueName>("CSScript.DialogueText::setdialoguename(void*,string)"),
            Call<&MONO_DIALOGUETEXT::GetElapsedTime>("CSScript.DialogueText::getelapsedtime(void*)"),
            Call<&MONO_DIALOGUETEXT::SetElapsedTime>("CSScript.DialogueText::setelapsedtime(void*,single)"),
            Call<&MONO_DIALOGUETEXT::GetState>("CSScript.DialogueText::getstate(void*)"),
            Call<&MONO_DIALOGUETEXT::SetState>("CSScript.DialogueText::setstate(void*,uint)"),
            Call<&MONO_DIALOGUETEXT::GetInitialScale>("CSScript.DialogueText::getinitialscale(void*)"),
            Call<&MONO_DIALOGUETEXT::SetInitialScale>("CSScript.DialogueText::setinitialscale(void*,single,single,single)"),
            Call<&MONO_DIALOGUETEXT::GetIndex>("CSScript.DialogueText::getindex(void*)"),
            Call<&MONO_DIALOGUETEXT::SetIndex>("CSScript.DialogueText::setindex(void*,uint)"),
            // ParticleEmitter
            Call<&MONO_PARTICLEEMITTER::GetAddress>("CSScript.ParticleEmitter::getaddress(uint)"),
            Call<&MONO_PARTICLEEMITTER::GetEmitterLifetime>("CSScript.ParticleEmitter::GetEmitterLifetime(void*)"),
            Call<&MONO_PARTICLEEMITTER::SetEmitterLifetime>("CSScript.ParticleEmitter::SetEmitterLifetime(void*,single)"),
            Call<&MONO_PARTICLEEMITTER::GetParticleTexture>("CSScript.ParticleEmitter::GetParticleTexture(void*)"),
            Call<&MONO_PARTICLEEMITTER::SetParticleTexture>("CSScript.ParticleEmitter::SetParticleTexture(void*,string)"),
            Call<&MONO_PARTICLEEMITTER::GetEmissionRate>("CSScript.ParticleEmitter::GetEmissionRate(void*)"),
            Call<&MONO_PARTICLEEMITTER::SetEmissionRate>("CSScript.ParticleEmitter::SetEmissionRate(void*,int)"),
            // Freezable
            Call<&MONO_FREEZABLE::GetAddress>("CSScript.Freezable::getaddress(uint)"),
            Call<&MONO_FREEZABLE::GetFrozen>("CSScript.Freezable::getfrozen(void*)"),
            Call<&MONO_FREEZABLE::SetFrozen>("CSScript.Freezable::setfrozen(void*,bool)"),
        };
    }

    namespace
    {
        // "CSScript.Tools.CameraTools::MoveForward()" is Tools.CameraTools.MoveForward to a script.
        std::string ScriptSpelling(std::string_view managed_name)
        {
            // Worked through for "CSScript.Input::IsKeyPress(int)": dropping the nine characters
            // of the prefix leaves "Input::IsKeyPress(int)", cutting at the parenthesis found at
            // index 17 leaves "Input::IsKeyPress", and replacing the two colons at index 5 gives
            // "Input.IsKeyPress".
            constexpr std::string_view script_namespace = "CSScript.";
            // Only the view moves forward; the text in the table is not changed. A name without
            // the prefix passes through whole, where an unconditional cut would take nine
            // characters off something else.
            if (managed_name.starts_with(script_namespace)) managed_name.remove_prefix(script_namespace.size());
            // Drops the parameter list, which tells overloads apart for the runtime but would only
            // clutter a message. If there is no parenthesis, find returns npos and substr keeps
            // the whole name. The copy into a string is needed because the next step edits the
            // text, which a view cannot do.
            std::string spelled(managed_name.substr(0, managed_name.find('(')));
            // The npos test matters: replace throws std::out_of_range for a position past the end,
            // so a name without the two colons is left as it stands. Only the first pair is
            // replaced, and the table's names have just one, between class and method.
            if (const std::size_t separator = spelled.find("::"); separator != std::string::npos) spelled.replace(separator, 2, ".");
            return spelled;
        }

        // Turns a wrapper's address into a managed exception that names the call. It runs on the
        // offending thread, inside the wrapper, and touches nothing of the engine but the constant
        // table, which many threads may read at once without a lock. It returns normally, so the
        // wrapper must still produce a result of its own afterwards. The false passed at the end
        // tells Mono not to replace an exception that is already pending on this thread.
        void RefuseOffMainThread(const void* registered)
        {
            // A plain search through up to 216 entries is acceptable, as only refused calls pay
            // for it. It relies on each wrapper having an address of its own, which holds because
            // each is a separate instantiation for a different engine function. If one function
            // were registered under two names, both entries would share a wrapper and the message
            // would give the first name.
            const auto call = std::find_if(calls.begin(), calls.end(), [&](const internal_call& each) { return each.function == registered; });
            // The parentheses around the choice are needed: + binds tighter than ?:, so without
            // them the ending would be added to the fallback alone. For
            // "CSScript.Transform::setposition(void*,single,single,single)" the text becomes
            // "Transform.setposition can only be called from the main thread". The fallback keeps
            // the message readable for an address that is not in the table. The string is a named
            // local so that the pointer from c_str() stays good through the exception's creation.
            const std::string message = (call != calls.end() ? ScriptSpelling(call->managed_name) : std::string("This engine call")) +
                                        " can only be called from the main thread";
            // Thrown as the call returns to managed code, like any exception the script may catch;
            // raising it here would unwind through the engine's frames.
            mono_runtime_set_pending_exception(mono_get_exception_invalid_operation(message.c_str()), false);
        }
    }

    // Gives read access to the table without copying it. The array lasts as long as the program,
    // so the span may be kept, and its length is part of its type: internal_call_count has to
    // change along with the table. One entry too many fails to compile, but one too few compiles
    // and leaves a last entry with a null name and function. Do not call this from the initializer
    // of a global in another source file, as the table may not be filled by then.
    std::span<const internal_call, internal_call_count> InternalCalls() noexcept
    {
        return calls;
    }

    // This is the one place that sets the thread flag, and nothing here clears it again. A second
    // call from a different thread would therefore leave two threads accepted as the main one, and
    // the wrappers would let both into the engine.
    void RegisterInternalCalls()
    {
        // Marks the calling thread alone; every other thread, including those started later, keeps
        // its own copy at false. Until this line has run, a wrapped call is refused on any thread.
        // If registration ran on a helper thread, that helper would be accepted and scripts run by
        // the frame thread would get the exception on each wrapped call.
        on_main_thread = true;
        // Hands over wrappers and direct functions alike, since the thread check is already part
        // of the stored address. Mono does not verify at this point that a managed method with the
        // given name exists, so a misspelled entry passes silently and shows up only when a script
        // makes the call. After adding or renaming one, try it from a script.
        for (const internal_call& call : calls)
            mono_add_internal_call(call.managed_name, call.function);
    }
}
