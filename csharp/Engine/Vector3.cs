using System;

namespace CSScript
{
    // Three floats laid out as the engine's vectors, so the vector getters return it directly.
    public struct Vector3
    {
        public float x;
        public float y;
        public float z;

        public Vector3(float x, float y, float z)
        {
            this.x = x;
            this.y = y;
            this.z = z;
        }

        public static Vector3 operator +(Vector3 a, Vector3 b) { return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
        public static Vector3 operator -(Vector3 a, Vector3 b) { return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
        public static Vector3 operator *(Vector3 a, float s) { return new Vector3(a.x * s, a.y * s, a.z * s); }

        public float Length() { return (float)Math.Sqrt(x * x + y * y + z * z); }

        public override string ToString() { return "(" + x + ", " + y + ", " + z + ")"; }
    }
}
