#version 450 core
// Averages the occlusion over the 4 x 4 tile of the noise, which removes its pattern: the
// sixteen texels from two left of and below this pixel to one right of and above it, read as
// four 2 x 2 gathers. The texture repeats, so the border pixels take their texels from the
// opposite edge.
layout(location = 0) out vec4 FragColor;

in vec2 vTexCoords;

layout(binding = 0) uniform sampler2D uSSAOInput;

void main()
{
    vec2 texel = 1.0 / vec2(textureSize(uSSAOInput, 0));
    // A gather at the corner shared by four texels returns those four.
    vec2 corner = floor(gl_FragCoord.xy) * texel;
    vec4 sum = textureGather(uSSAOInput, corner + vec2(-1.0, -1.0) * texel)
             + textureGather(uSSAOInput, corner + vec2(1.0, -1.0) * texel)
             + textureGather(uSSAOInput, corner + vec2(-1.0, 1.0) * texel)
             + textureGather(uSSAOInput, corner + vec2(1.0, 1.0) * texel);
    FragColor = vec4(vec3(dot(sum, vec4(1.0)) / 16.0), 1.0);
}
