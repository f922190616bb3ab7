using System.Runtime.CompilerServices;

namespace CSScript
{
    public class Application
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Quit();
        // Asks for a scene change; ignored while another one is pending.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ChangeScene(string scene);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void TriggerTaggedSound(string tag);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void TriggerGroupTaggedSound(string tag);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Trigger3DTaggedSound(string tag, float px, float py, float pz, float vx, float vy, float vz, uint id);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void StopTaggedSound(string tag);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void StopTaggedSoundComp(uint soundEventId);
        // Every PreUpdate and Update calls this exactly once, when it has finished.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void NotifyDone();
    }

    public class Debug
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Log(string message);
        // A line of the console of which only its start was kept, and its whole length in bytes
        // of UTF-8: the log shows as much of the start as fits and that length.
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void LogLineStart(string start, long bytesInAll);
    }
}
