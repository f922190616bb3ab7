namespace CSScript
{
    // A volume that starts its dialogue the first time either unit is inside it while no other
    // dialogue is on screen: the dialogue box takes the dialogue's name and starts to grow, and
    // the dialogue system shows the lines from there. A unit that comes in while another
    // dialogue still talks is not passed over, even if it walks on out of the volume: the
    // dialogue waits and plays as soon as the box is free. Waiting dialogues start in the order
    // of the scene's triggers, which the levels lay out in the order of their story, so a hint
    // met during a long dialogue never comes after the one met further on.
    public unsafe class DialogueTrigger
    {
        public static DialogueTrigger getInst() { return new DialogueTrigger(); }

        const uint Growing = 1;

        uint entity;
        bool met;
        bool played;

        public void Start(uint id)
        {
            entity = id;
            met = false;
            played = false;
        }

        public void PreUpdate(float dt)
        {
            Application.NotifyDone();
        }

        public void Update(float dt)
        {
            try
            {
                if (met) Begin();
            }
            finally
            {
                Application.NotifyDone();
            }
        }

        public void OnCollisionEnter(uint other)
        {
            Meet(other);
        }

        public void OnCollisionStay(uint other)
        {
            Meet(other);
        }

        void Meet(uint other)
        {
            if (played || !Units.IsUnit(other)) return;
            met = true;
            Begin();
        }

        void Begin()
        {
            if (played) return;
            void* collider = DialogueCollider.getaddress(entity);
            uint box = Player.GetDialogueTextID();
            if (collider == null || box == Player.None) return;
            void* dialogue = DialogueText.getaddress(box);
            // A dialogue still on screen is left to finish.
            if (DialogueText.getstate(dialogue) != 0) return;
            DialogueText.setdialoguename(dialogue, DialogueCollider.getdialoguename(collider));
            DialogueText.setindex(dialogue, 0);
            DialogueText.setelapsedtime(dialogue, 0);
            DialogueText.setstate(dialogue, Growing);
            played = true;
        }
    }
}
