#version 450 core
// Ambient occlusion from the G-buffer: how much of the hemisphere over each point the
// samples find behind nearer geometry. 1 is open, 0 fully occluded.
layout(location = 0) out vec4 FragColor;

in vec2 vTexCoords;

layout(binding = 0) uniform sampler2D uPositions;
layout(binding = 1) uniform sampler2D uNormals;
layout(binding = 2) uniform sampler2D uTexNoise;

const int KERNEL_SIZE = 64;
const int SAMPLE_STRIDE = 4;
const float RADIUS = 0.5;
const float BIAS = 0.025;

uniform vec3 uSamples[KERNEL_SIZE];
uniform mat4 uProjection;
uniform float uWidth;
uniform float uHeight;

// The targets have one level: reading level 0 by name spares the rasteriser working out a
// level for every read.
void main()
{
    vec4 normalSample = textureLod(uNormals, vTexCoords, 0.0);
    if (normalSample.w == 0.0)
    {
        FragColor = vec4(1.0);
        return;
    }
    vec3 position = textureLod(uPositions, vTexCoords, 0.0).xyz;
    vec3 normal = normalize(normalSample.xyz);
    // The 4 x 4 noise tile repeats across the screen.
    vec2 noiseScale = vec2(uWidth, uHeight) / 4.0;
    vec3 randomVec = normalize(vec3(textureLod(uTexNoise, vTexCoords * noiseScale, 0.0).xy, 0.0) + vec3(1e-4, 0.0, 0.0));
    vec3 tangent = normalize(randomVec - normal * dot(randomVec, normal) + vec3(0.0, 1e-4, 0.0));
    vec3 bitangent = cross(normal, tangent);
    mat3 TBN = mat3(tangent, bitangent, normal);

    // Each pixel of a 2 x 2 block takes every fourth sample of the kernel, starting at its own
    // place in the block; the blur after this pass averages 4 x 4 blocks, so every point still
    // sees the whole kernel, at a quarter of the reads.
    ivec2 cell = ivec2(gl_FragCoord.xy) & 1;
    int first = cell.x + 2 * cell.y;
    float occlusion = 0.0;
    for (int k = 0; k < KERNEL_SIZE / SAMPLE_STRIDE; ++k)
    {
        int i = first + k * SAMPLE_STRIDE;
        vec3 samplePosition = position + TBN * uSamples[i] * RADIUS;
        vec4 offset = uProjection * vec4(samplePosition, 1.0);
        offset.xy = offset.xy / offset.w * 0.5 + 0.5;
        vec4 found = textureLod(uPositions, offset.xy, 0.0);
        float sceneDepth = found.z;
        float rangeCheck = smoothstep(0.0, 1.0, RADIUS / max(abs(position.z - sceneDepth), 1e-4));
        occlusion += (sceneDepth >= samplePosition.z + BIAS ? 1.0 : 0.0) * rangeCheck * (found.w != 0.0 || found.z != 0.0 ? 1.0 : 0.0);
    }
    FragColor = vec4(vec3(1.0 - occlusion / float(KERNEL_SIZE / SAMPLE_STRIDE)), 1.0);
}
