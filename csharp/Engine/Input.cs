using System.Runtime.CompilerServices;

namespace CSScript
{
    // Keys, mouse buttons and gamepad buttons by their GLFW numbers.
    public class Input
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsKeyPress(int key);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsKeyPressDown(int key);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsKeyPressUp(int key);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsGamepadButtonPress(int button);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsGamepadButtonPressDown(int button);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsGamepadButtonPressUp(int button);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsMousePress(int button);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsMouseDown(int button);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsMouseUp(int button);
    }
}
