#version 450 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTexCoords;
layout(location = 3) in vec3 aTangent;
layout(location = 4) in vec3 aBitangent;
layout(location = 5) in ivec4 aBoneIds;
layout(location = 6) in vec4 aBoneWeights;

const int MAX_BONES = 100;

uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;
uniform int uHasBones;
uniform mat4 uFinalBonesMatrices[MAX_BONES];

out vec3 vViewPosition;
out vec2 vTexCoords;
out mat3 vTBN;

void main()
{
    vec4 local = vec4(aPosition, 1.0);
    vec3 normal = aNormal;
    vec3 tangent = aTangent;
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
        if (total > 0.0)
        {
            local = skin * local;
            normal = mat3(skin) * normal;
            tangent = mat3(skin) * tangent;
        }
    }
    mat4 modelView = uView * uModel;
    vec4 viewPosition = modelView * local;
    vViewPosition = viewPosition.xyz;
    vTexCoords = aTexCoords;

    // The inverse transpose times the absolute determinant: the cofactors, with the
    // determinant's sign. Normals are normalised after it, so the scale is lost anyway, and
    // it takes no division.
    mat3 linear = mat3(modelView);
    mat3 normalMatrix = mat3(cross(linear[1], linear[2]), cross(linear[2], linear[0]), cross(linear[0], linear[1]));
    normalMatrix *= sign(dot(linear[0], normalMatrix[0]));
    vec3 n = normalize(normalMatrix * normal);
    vec3 t = tangent - dot(tangent, normal) * normal;
    t = length(t) > 1e-5 ? normalize(normalMatrix * t) : vec3(0.0);
    vec3 b = cross(n, t);
    vTBN = mat3(t, b, n);
    gl_Position = uProjection * viewPosition;
}
