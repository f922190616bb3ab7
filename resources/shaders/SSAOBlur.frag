#version 450 core
// Averages the occlusion over the 4 x 4 tile of the noise, which removes its pattern. The input
// is filtered linearly: each read halfway between four texels returns their mean, so four
// reads give the mean of the sixteen.
layout(location = 0) out vec4 FragColor;

in vec2 vTexCoords;

layout(binding = 0) uniform sampler2D uSSAOInput;

void main()
{
    vec2 texel = 1.0 / vec2(textureSize(uSSAOInput, 0));
    float sum = textureLod(uSSAOInput, vTexCoords + vec2(-1.5, -1.5) * texel, 0.0).r
              + textureLod(uSSAOInput, vTexCoords + vec2(0.5, -1.5) * texel, 0.0).r
              + textureLod(uSSAOInput, vTexCoords + vec2(-1.5, 0.5) * texel, 0.0).r
              + textureLod(uSSAOInput, vTexCoords + vec2(0.5, 0.5) * texel, 0.0).r;
    FragColor = vec4(vec3(sum / 4.0), 1.0);
}
