using System.Runtime.CompilerServices;

namespace CSScript.Tools
{
    // Moves and turns the shared free camera, not an entity's camera.
    public class CameraTools
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void MoveForward();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void MoveBackward();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void MoveLeft();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void MoveRight();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void MoveUp();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void MoveDown();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RotateUp();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RotateDown();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RotateLeft();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RotateRight();
    }

    public class Raycast
    {
        // The nearest entity hit through the centre of the screen from the entity's camera,
        // or uint.MaxValue when nothing is hit.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern uint rayaab(uint cameraEntity);
    }

    public class Tag
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsPushable(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsFreezable(uint entity);
    }
}
