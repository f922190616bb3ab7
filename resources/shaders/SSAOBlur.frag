#version 450 core
// Averages the occlusion over the 4 x 4 tile of the noise, which removes its pattern.
layout(location = 0) out vec4 FragColor;

in vec2 vTexCoords;

layout(binding = 0) uniform sampler2D uSSAOInput;

void main()
{
    vec2 texel = 1.0 / vec2(textureSize(uSSAOInput, 0));
    float sum = 0.0;
    for (int x = -2; x < 2; ++x)
        for (int y = -2; y < 2; ++y)
            sum += texture(uSSAOInput, vTexCoords + vec2(x, y) * texel).r;
    FragColor = vec4(vec3(sum / 16.0), 1.0);
}
