#version 450 core
layout(location = 0) in vec3 aPosition;
layout(location = 5) in ivec4 aBoneIds;
layout(location = 6) in vec4 aBoneWeights;

const int MAX_BONES = 100;

uniform mat4 uLightSpaceMatrix;
uniform mat4 uModel;
uniform int uHasBones;
uniform mat4 uFinalBonesMatrices[MAX_BONES];
uniform int uHasSocketed;
uniform mat4 uParentSocketTransform;

void main()
{
    vec4 local = vec4(aPosition, 1.0);
    if (uHasBones == 1)
    {
        mat4 skin = mat4(0.0);
        float total = 0.0;
        for (int i = 0; i < 4; ++i)
        {
            if (aBoneIds[i] < 0 || aBoneIds[i] >= MAX_BONES) continue;
            skin += uFinalBonesMatrices[aBoneIds[i]] * aBoneWeights[i];
            total += aBoneWeights[i];
        }
        // Unweighted vertices of a skinned model stay where the model put them.
        if (total > 0.0) local = skin * local;
    }
    mat4 model = uModel;
    if (uHasSocketed == 1) model = uModel * uParentSocketTransform;
    gl_Position = uLightSpaceMatrix * model * local;
}
