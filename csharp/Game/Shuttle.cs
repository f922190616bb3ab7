using System;

namespace CSScript
{
    // A to-and-fro trip along one line from where the scene placed an entity, easing in and out
    // at both ends, and waiting at each end once it is there: out, a wait at the far end, back,
    // a wait at the start. The line runs along +z, turned about y by the entity's own rotation
    // (a square platform looks the same turned), so a level sets each platform's direction by
    // turning it.
    public unsafe class Shuttle
    {
        readonly uint entity;
        readonly float travel;
        readonly float wait;
        readonly Vector3 start;
        readonly Vector3 line;
        float time;

        // `travel` is the time spent moving, out and back; `wait` the time it stands at each end.
        public Shuttle(uint id, float distance, float travel, float wait)
        {
            entity = id;
            this.travel = travel;
            this.wait = wait;
            start = Transform.GetPosition(id);
            void* turn = Rotation.getaddress(id);
            double heading = turn != null ? Rotation.getvalue(turn).y * Math.PI / 180.0 : 0.0;
            line = new Vector3((float)Math.Round(Math.Sin(heading) * distance, 4), 0, (float)Math.Round(Math.Cos(heading) * distance, 4));
        }

        // How far along its line the trip stands, from 0 at the start to 1 at the far end.
        public float Along { get; private set; }

        // Where the trip has got to after `dt` more seconds.
        public Vector3 Advance(float dt)
        {
            time = (time + dt) % (travel + 2 * wait);
            Along = (1.0f - (float)Math.Cos(2.0 * Math.PI * Moving(time) / travel)) * 0.5f;
            return start + line * Along;
        }

        // The time spent moving by `t` into the trip: the clock of a trip without waits.
        float Moving(float t)
        {
            float leg = travel * 0.5f;
            if (t < leg) return t;
            if (t < leg + wait) return leg;
            if (t < travel + wait) return t - wait;
            return travel;
        }

        // Back to the start of the trip; a platform on a path follower is left where the path
        // system keeps it.
        public void Reset()
        {
            time = 0;
            Along = 0;
            if (PathFollower.getaddress(entity) == null) Transform.SetPosition(entity, start);
        }

        // A platform on a path follower is moved by the path system instead: this only stops
        // its travel while a Freeze card holds it. Answers whether the script moves it itself.
        public bool MovedByScript(bool frozen)
        {
            void* follower = PathFollower.getaddress(entity);
            if (follower == null) return true;
            PathFollower.setpausetravel(follower, frozen);
            return false;
        }
    }
}
