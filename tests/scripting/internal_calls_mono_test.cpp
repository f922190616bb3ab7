#include "mono_fixture.h"

#include "scripting/internal_calls.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/tokentype.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
    using namespace scripting_test;

    struct managed_class
    {
        const char* name;
        std::vector<const char*> entries;
    };

    // The calls scripts may make, as the scripts spell them, in registration order: 35 classes,
    // 215 calls, nothing more.
    const managed_class expected_calls[] = {
        {"Tools.CameraTools", {"MoveForward()", "MoveBackward()", "MoveLeft()", "MoveRight()", "MoveUp()", "MoveDown()", "RotateUp()", "RotateDown()", "RotateLeft()", "RotateRight()"}},
        {"Input", {"IsKeyPress(int)", "IsKeyPressDown(int)", "IsKeyPressUp(int)", "IsGamepadButtonPress(int)", "IsGamepadButtonPressDown(int)", "IsGamepadButtonPressUp(int)", "IsMousePress(int)", "IsMouseDown(int)", "IsMouseUp(int)"}},
        {"Player", {"GetJumpUnitID()", "GetPushUnitID()", "GetDialogueTextID()", "TogglePlayers()", "GetAllFreezeable()", "GetAllPushable()"}},
        {"Tools.Raycast", {"rayaab(uint)"}},
        {"Tools.Tag", {"IsPushable(uint)", "IsFreezable(uint)"}},
        {"Application", {"Quit()", "ChangeScene(string)", "TriggerTaggedSound(string)", "TriggerGroupTaggedSound(string)", "Trigger3DTaggedSound(string,single,single,single,single,single,single,uint)", "StopTaggedSound(string)", "StopTaggedSoundComp(uint)", "NotifyDone()"}},
        {"Debug", {"Log(string)"}},
        {"AABB", {"getaddress(uint)", "getcollided(void*)"}},
        {"Animator", {"getaddress(uint)", "getcurrentanimationname(void*)", "setcurrentanimationname(void*,string)", "getcurrentanimationtime(void*)", "setcurrentanimationtime(void*,single)", "getplayonce(void*)", "setplayonce(void*,bool)", "getfinishedanimating(void*)", "getpauseanimation(void*)", "setpauseanimation(void*,bool)", "getpauseattime(void*)", "setpauseattime(void*,single)", "getreversed(void*)", "setreversed(void*,bool)"}},
        {"BoundingBox", {"getaddress(uint)", "getmin(uint)", "setmin(uint,single,single,single)", "getmax(uint)", "setmax(uint,single,single,single)", "getcollided(uint)"}},
        {"Transform", {"getaddress(uint)", "getoffset(void*)", "setoffset(void*,single,single,single)", "getposition(void*)", "setposition(void*,single,single,single)"}},
        {"Mesh", {"getaddress(uint)", "getmodel(void*)", "gettexture(void*)", "getbias(void*)", "getactive(void*)", "setmodel(void*,string)", "settexture(void*,string)", "setbias(void*,int)", "setactive(void*,bool)"}},
        {"Name", {"getaddress(uint)", "getname(void*)", "setname(void*,string)"}},
        {"Offset", {"getaddress(uint)", "getposoffset(void*)", "setposoffset(void*,single,single,single)", "getrotoffset(void*)", "setrotoffset(void*,single,single,single)", "getscaleoffset(void*)", "setscaleoffset(void*,single,single,single)"}},
        {"Rotation", {"getaddress(uint)", "getvalue(void*)", "setvalue(void*,single,single,single)"}},
        {"Scale", {"getaddress(uint)", "getvalue(void*)", "setvalue(void*,single,single,single)"}},
        {"CollisionLayer", {"getaddress(uint)", "getcollisionlayer(void*)", "setcollisionlayer(void*,uint)"}},
        {"PathFollower", {"getaddress(uint)", "getpathid(void*)", "getdistance(void*)", "gettravelspeed(void*)", "getbackandforth(void*)", "getreversed(void*)", "getpausetravel(void*)", "setpathid(void*,int)", "setdistance(void*,single)", "settravelspeed(void*,single)", "setbackandforth(void*,bool)", "setreversed(void*,bool)", "setpausetravel(void*,bool)"}},
        {"Mass", {"getaddress(uint)", "getmass(void*)", "getinvmass(void*)", "setmass(void*,single)", "setinvmass(void*,single)"}},
        {"Rigidbody", {"getaddress(uint)", "getaccel(void*)", "getvelocity(void*)", "setaccel(void*,single,single,single)", "setvelocity(void*,single,single,single)", "VelocityMagnitudeSquared(void*)"}},
        {"Rigidforce", {"getaddress(uint)", "getstaticfriction(void*)", "setstaticfriction(void*,single)", "getdynamicfriction(void*)", "setdynamicfriction(void*,single)", "getforces(void*)", "setforces(void*,single,single,single)", "getmomentum(void*)", "setmomentum(void*,single,single,single)", "getrestitution(void*)", "setrestitution(void*,single)", "getgravityaffected(void*)", "setgravityaffected(void*,bool)", "getcollisionaffected(void*)", "setcollisionaffected(void*,bool)", "getgravityactive(void*)"}},
        {"Sphere", {"getaddress(uint)", "getradius(void*)", "setradius(void*,single)", "getcollided(void*)"}},
        {"Sound", {"getaddress(uint)", "getsoundid(void*)", "setsoundid(void*,string)", "getsoundplaytag(void*)", "setsoundplaytag(void*,uint)", "getis3dsound(void*)", "setis3dsound(void*,bool)", "getistriggerable(void*)", "setistriggerable(void*,bool)", "gettrigger(void*)", "settrigger(void*,bool)"}},
        {"Text", {"getaddress(uint)", "getfont(void*)", "setfont(void*,string)", "gettext(void*)", "settext(void*,string)", "getcolor(void*)", "setcolor(void*,single,single,single)"}},
        {"Child", {"getaddress(uint)", "getparentid(uint)"}},
        {"Parent", {"getaddress(uint)", "getchildidofname(void*,string)"}},
        {"Elevator", {"getaddress(uint)", "getstarttime(uint)", "getstoptime(uint)", "getunitunder(uint)", "setstarttime(uint,single)", "setstoptime(uint,single)", "setunitunder(uint,bool)"}},
        {"Camera", {"getaddress(uint)", "getactive(void*)", "setactive(void*,bool)", "getpos(void*)", "setpos(void*,single,single,single)"}},
        {"Pushable", {"getaddress(uint)", "getstate(void*)", "setstate(void*,int)"}},
        {"PlayerController", {"getaddress(uint)", "GetFPSMode(uint)", "SetFPSMode(uint,bool)", "GetGrowStatus(uint)", "SetGrowStatus(uint,bool)", "GetShrinkStatus(uint)", "SetShrinkStatus(uint,bool)", "GetFreezeStatus(uint)", "SetFreezeStatus(uint,bool)", "GetCheckpointID(uint)", "SetCheckpointID(uint,int)"}},
        {"AbilityCollectible", {"getaddress(uint)", "GetGrowStatus(void*)", "GetShrinkStatus(void*)", "GetFreezeStatus(void*)", "SetGrowStatus(void*,bool)", "SetShrinkStatus(void*,bool)", "SetFreezeStatus(void*,bool)"}},
        {"DialogueCollider", {"getaddress(uint)", "getdialoguename(void*)", "setdialoguename(void*,string)"}},
        {"DialogueText", {"getaddress(uint)", "getdialoguename(void*)", "setdialoguename(void*,string)", "getelapsedtime(void*)", "setelapsedtime(void*,single)", "getstate(void*)", "setstate(void*,uint)", "getinitialscale(void*)", "setinitialscale(void*,single,single,single)", "getindex(void*)", "setindex(void*,uint)"}},
        {"ParticleEmitter", {"getaddress(uint)", "GetEmitterLifetime(void*)", "SetEmitterLifetime(void*,single)", "GetParticleTexture(void*)", "SetParticleTexture(void*,string)", "GetEmissionRate(void*)", "SetEmissionRate(void*,int)"}},
        {"Freezable", {"getaddress(uint)", "getfrozen(void*)", "setfrozen(void*,bool)"}},
    };

    TEST(InternalCalls, TheRegisteredNamesAreExactlyTheCallsScriptsMayMakeInOrder)
    {
        std::vector<std::string> expected;
        for (const managed_class& managed : expected_calls)
            for (const char* entry : managed.entries) expected.push_back(std::string("CSScript.") + managed.name + "::" + entry);

        std::vector<std::string> registered;
        std::set<const void*> functions;
        for (const mono::internal_call& call : mono::InternalCalls())
        {
            registered.push_back(call.managed_name);
            EXPECT_NE(call.function, nullptr) << call.managed_name;
            functions.insert(call.function);
        }
        EXPECT_EQ(expected.size(), 215u);
        EXPECT_EQ(registered, expected);
        EXPECT_EQ(functions.size(), mono::internal_call_count) << "every call has a function of its own";
    }

    // Every method declared as an internal call in an assembly, by the name it is looked up by.
    std::map<std::string, MonoMethod*> DeclaredInternalCalls(MonoImage* image)
    {
        std::map<std::string, MonoMethod*> declared;
        const int types = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
        for (int row = 1; row <= types; ++row)
        {
            MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | static_cast<u32>(row));
            if (!klass) continue;
            void* iterator = nullptr;
            while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
            {
                u32 implementation = 0;
                mono_method_get_flags(method, &implementation);
                if (!(implementation & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL)) continue;
                char* parameters = mono_signature_get_desc(mono_method_signature(method), false);
                const std::string full = std::string(mono_class_get_namespace(klass)) + "." + mono_class_get_name(klass) + "::" + mono_method_get_name(method) + "(" + parameters + ")";
                mono_free(parameters);
                declared.emplace(full, method);
            }
        }
        return declared;
    }

    TEST(InternalCalls, EveryDeclarationInTheScriptLibraryResolvesToItsRegisteredFunction)
    {
        Runtime();
        MonoAssembly* library = mono_domain_assembly_open(mono_get_root_domain(), "Dependencies/Scriptlib.dll");
        ASSERT_NE(library, nullptr) << "the build puts the script library beside the tests";
        const std::map<std::string, MonoMethod*> declared = DeclaredInternalCalls(mono_assembly_get_image(library));

        std::map<std::string, const void*> registered;
        for (const mono::internal_call& call : mono::InternalCalls()) registered.emplace(call.managed_name, call.function);

        for (const auto& [managed_name, method] : declared)
        {
            const auto found = registered.find(managed_name);
            ASSERT_NE(found, registered.end()) << managed_name << " is declared but not registered";
            EXPECT_EQ(mono_lookup_internal_call(method), found->second) << managed_name;
        }
        for (const auto& [managed_name, function] : registered)
            EXPECT_TRUE(declared.contains(managed_name)) << managed_name << " is registered but no script can call it";
    }
}
