using System.Runtime.CompilerServices;

namespace CSScript
{
    // Entity lookups; an id of uint.MaxValue means there is no such entity.
    public class Player
    {
        public const uint None = uint.MaxValue;

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern uint GetJumpUnitID();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern uint GetPushUnitID();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern uint GetDialogueTextID();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void TogglePlayers();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern uint[] GetAllFreezeable();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern uint[] GetAllPushable();
    }
}
