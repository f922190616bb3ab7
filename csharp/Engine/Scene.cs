using System.Runtime.CompilerServices;

namespace CSScript
{
    // Entities of the running scene by the names the level gives them.
    public class Scene
    {
        // The first entity named exactly so, or Player.None.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern uint FindEntity(string name);
    }
}
