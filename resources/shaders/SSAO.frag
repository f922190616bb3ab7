#version 450 core
// Ambient occlusion from the G-buffer: how much of the hemisphere over each point the
// samples find behind nearer geometry. 1 is open, 0 fully occluded.
layout(location = 0) out vec4 FragColor;

in vec2 vTexCoords;

layout(binding = 0) uniform sampler2D uPositions;
layout(binding = 1) uniform sampler2D uNormals;
layout(binding = 2) uniform sampler2D uTexNoise;

const int KERNEL_SIZE = 64;
const int SAMPLE_STRIDE = 16;
const float RADIUS = 0.5;
const float BIAS = 0.025;

uniform vec3 uSamples[KERNEL_SIZE];
uniform mat4 uProjection;
uniform float uWidth;
uniform float uHeight;

// Each pixel reads its own G-buffer texel and the noise texel of its place in the 4 x 4 tile;
// the pixel is found from the texture coordinates so that it is the texel they name.
void main()
{
    ivec2 pixel = ivec2(vTexCoords * vec2(uWidth, uHeight));
    vec4 normalSample = texelFetch(uNormals, pixel, 0);
    if (normalSample.w == 0.0)
    {
        FragColor = vec4(1.0);
        return;
    }
    vec3 position = texelFetch(uPositions, pixel, 0).xyz;
    vec3 normal = normalize(normalSample.xyz);
    // The 4 x 4 noise tile repeats across the screen.
    vec3 randomVec = normalize(vec3(texelFetch(uTexNoise, pixel & 3, 0).xy, 0.0) + vec3(1e-4, 0.0, 0.0));
    vec3 tangent = normalize(randomVec - normal * dot(randomVec, normal) + vec3(0.0, 1e-4, 0.0));
    vec3 bitangent = cross(normal, tangent);
    mat3 TBN = mat3(tangent, bitangent, normal);

    // A sample's clip position is the point's own plus the projected kernel frame times the
    // sample: the frame is projected once here rather than every sample once per sample.
    vec4 clipBase = uProjection * vec4(position, 1.0);
    mat3x4 clipFrame = mat3x4(uProjection * vec4(TBN[0] * RADIUS, 0.0), uProjection * vec4(TBN[1] * RADIUS, 0.0),
                              uProjection * vec4(TBN[2] * RADIUS, 0.0));
    vec3 depthFrame = vec3(TBN[0].z, TBN[1].z, TBN[2].z) * RADIUS;

    // Each pixel of a 4 x 4 block takes every sixteenth sample of the kernel, starting at its
    // own place in the block. The blur after this pass averages 4 x 4 blocks, which hold each
    // place once: every blurred point sees the whole kernel, each sample once, as the noise
    // tile gives each place of the block its own rotation.
    ivec2 cell = pixel & 3;
    int first = cell.x + 4 * cell.y;
    float occlusion = 0.0;
    for (int k = 0; k < KERNEL_SIZE / SAMPLE_STRIDE; ++k)
    {
        vec3 kernelSample = uSamples[first + k * SAMPLE_STRIDE];
        vec4 clip = clipBase + clipFrame * kernelSample;
        float sampleDepth = position.z + dot(depthFrame, kernelSample);
        vec2 uv = clip.xy / clip.w * 0.5 + 0.5;
        // The surface at the sample is the one texel under it, clamped to the edge: blending
        // the positions of four texels makes a point on no surface where they straddle an edge.
        ivec2 under = clamp(ivec2(floor(uv * vec2(uWidth, uHeight))), ivec2(0), ivec2(uWidth, uHeight) - 1);
        vec4 found = texelFetch(uPositions, under, 0);
        float sceneDepth = found.z;
        float rangeCheck = smoothstep(0.0, 1.0, RADIUS / max(abs(position.z - sceneDepth), 1e-4));
        occlusion += (sceneDepth >= sampleDepth + BIAS ? 1.0 : 0.0) * rangeCheck * (found.w != 0.0 || found.z != 0.0 ? 1.0 : 0.0);
    }
    FragColor = vec4(vec3(1.0 - occlusion / float(KERNEL_SIZE / SAMPLE_STRIDE)), 1.0);
}
