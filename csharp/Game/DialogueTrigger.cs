namespace CSScript
{
    // A volume that starts its dialogue the first time either unit is inside it while no other
    // dialogue is on screen: the dialogue box takes the dialogue's name and starts to grow, and
    // the dialogue system shows the lines from there. A unit that walks in while another
    // dialogue still talks hears this one as soon as that has finished, if it is still inside.
    public unsafe class DialogueTrigger
    {
        public static DialogueTrigger getInst() { return new DialogueTrigger(); }

        const uint Growing = 1;

        uint entity;
        bool played;

        public void Start(uint id)
        {
            entity = id;
            played = false;
        }

        public void PreUpdate(float dt)
        {
            Application.NotifyDone();
        }

        public void Update(float dt)
        {
            Application.NotifyDone();
        }

        public void OnCollisionEnter(uint other)
        {
            Begin(other);
        }

        public void OnCollisionStay(uint other)
        {
            Begin(other);
        }

        void Begin(uint other)
        {
            if (played || !Units.IsUnit(other)) return;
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
